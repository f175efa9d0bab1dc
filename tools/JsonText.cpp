/*
 * Finds places and repeated keys in raw JSON by scanning its bytes. FindDuplicateKey keeps a stack
 * of open scopes and gives an offset, which PositionAt can turn into a line and column.
 */
#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <vector>

namespace tools {

namespace {

// The end (index of the closing quote) of the string literal at `start`.
qsizetype StringEnd(const QByteArray& json, qsizetype start) {
    qsizetype i = start + 1;
    // A backslash takes the next byte with it, so an escaped quote does not end the string.
    while (i < json.size() && json[i] != '"')
        i += json[i] == '\\' ? 2 : 1;
    return i;
}

// Tells a key from a string value: only a key has a colon next, perhaps after white space.
bool IsFollowedByColon(const QByteArray& json, qsizetype after) {
    while (after < json.size() && QChar::isSpace(static_cast<uchar>(json[after])))
        ++after;
    return after < json.size() && json[after] == ':';
}

QString DecodeStringLiteral(const QByteArray& literal) {
    // Wrapped in an array, the literal is a whole document, and Qt decodes its escapes.
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + literal + ']');
    return wrapped.array().at(0).toString();
}

// One open object or array; arrays keep no keys.
struct Scope {
    bool isObject = false;
    QSet<QString> keys;
};

} // namespace

TextPosition PositionAt(const QByteArray& text, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    TextPosition position;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++position.line;
            lineStart = i + 1;
        }
    }
    position.column = offset - lineStart + 1;
    return position;
}

std::optional<DuplicateKey> FindDuplicateKey(const QByteArray& json) {
    std::vector<Scope> scopes;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            scopes.push_back(Scope{c == '{', {}});
        } else if ((c == '}' || c == ']') && !scopes.empty()) {
            scopes.pop_back();
        } else if (c == '"') {
            const qsizetype end = StringEnd(json, i);
            if (!scopes.empty() && scopes.back().isObject && IsFollowedByColon(json, end + 1)) {
                const QString key = DecodeStringLiteral(json.mid(i, end - i + 1));
                if (scopes.back().keys.contains(key))
                    return DuplicateKey{key, i};
                scopes.back().keys.insert(key);
            }
            // Jumps to the closing quote, so brackets inside a string never open or close a scope.
            i = end;
        }
    }
    return std::nullopt;
}

} // namespace tools
