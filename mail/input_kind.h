#pragma once

#include <QString>

namespace kestova {

enum class InputKind { Stream, Message, Unsupported };

// The kind of input, by the last three characters of the path, upper-cased.
InputKind KindOf(const QString& path);

// The last three characters of a path, upper-cased; a shorter path whole.
QString LastThreeUpper(const QString& path);

} // namespace kestova
