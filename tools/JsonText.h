#pragma once
// Helpers over the raw bytes of a JSON document, for messages that point at
// a place in the file. QJsonDocument gives byte offsets and silently keeps
// the last of two equal keys; these fill the gaps.

#include <QByteArray>
#include <QString>
#include <optional>

namespace tools {

// A 1-based line and column; the column counts bytes from the line's start.
struct TextPosition {
    qsizetype line = 1;
    qsizetype column = 1;
};

// The line and column of byte `offset` (clamped to the text) in `text`.
TextPosition PositionAt(const QByteArray& text, qsizetype offset);

struct DuplicateKey {
    QString key;
    qsizetype offset = 0; // where the second occurrence of the key starts
};

// The first key that occurs twice in the same object of `json`, which must
// be a document that QJsonDocument has accepted. Keys are compared after
// their escapes are decoded, so "a" and "\u0061" are the same key.
std::optional<DuplicateKey> FindDuplicateKey(const QByteArray& json);

} // namespace tools
