#include "FileFilter.h"

namespace platform {

std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    std::vector<FileFilterEntry> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break; // the closing "||"
        FileFilterEntry entry;
        entry.description = parts[i];
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            // "*.*" means every file on the desktop this filter was written
            // for, also those without an extension.
            entry.patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        }
        if (!entry.patterns.isEmpty())
            entries.push_back(entry);
    }
    return entries;
}

QStringList ToNameFilters(const std::vector<FileFilterEntry>& entries) {
    QStringList filters;
    for (const FileFilterEntry& e : entries)
        filters << e.description + QLatin1Char('(') + e.patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    return filters;
}

} // namespace platform
