/*
 * Takes one snapshot of all parent links in /proc, then walks it down from the root, level by
 * level.
 */
#include "platform/process_tree.h"

#include <QDir>
#include <QFile>

#include <map>

namespace kestova {

namespace {

// The parent of every process, from /proc/PID/stat ("PID (NAME) STATE PPID ...").
std::multimap<pid_t, pid_t> childrenByParent()
{
    std::multimap<pid_t, pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may end between the listing and this open; it is then skipped.
        if (!numeric || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The name may itself hold spaces or brackets, so the split starts after the last one: "42
        // (a b) S 7" gives S, then parent 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.emplace(fields[1].toInt(), pid);
    }
    return children;
}

} // namespace

std::vector<pid_t> descendants(pid_t root)
{
    const std::multimap<pid_t, pid_t> children = childrenByParent();
    std::vector<pid_t> found { root };
    // The list grows while it is walked, hence the index instead of iterators.
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto [first, last] = children.equal_range(found[i]);
        for (auto it = first; it != last; ++it)
            found.push_back(it->second);
    }
    found.erase(found.begin());
    return found;
}

} // namespace kestova
