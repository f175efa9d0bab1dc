#pragma once
// File-dialog filters written as "description|pattern|description|pattern||"
// (patterns separated by ';'), turned into the name filters of QFileDialog.

#include <QStringList>
#include <string>
#include <vector>

namespace platform {

struct FileFilterEntry {
    QString description;  // shown as written, spaces included
    QStringList patterns; // as QFileDialog matches them: "*.*" becomes "*"
};

// The entries of `filter`, in order. A trailing entry without a pattern is
// dropped; an empty filter gives none.
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter);

// One QFileDialog name filter per entry: the description followed by the
// patterns in parentheses, which QFileDialog::HideNameFilterDetails hides
// again, so the list shows exactly the descriptions.
QStringList ToNameFilters(const std::vector<FileFilterEntry>& entries);

} // namespace platform
