/*
 * Sorts a path by its last three characters alone, so "myasf" counts as a stream and no file is
 * opened.
 */
#include "mail/input_kind.h"

namespace kestova {

QString LastThreeUpper(const QString& path)
{
    return path.right(3).toUpper();
}

InputKind KindOf(const QString& path)
{
    const QString last = LastThreeUpper(path);
    if (last == QLatin1String("ASF"))
        return InputKind::Stream;
    if (last == QLatin1String("KTW"))
        return InputKind::Message;
    return InputKind::Unsupported;
}

} // namespace kestova
