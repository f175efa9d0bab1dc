#include "platform/ui/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>

namespace platform {

struct Registry::Key : QSettings {
    using QSettings::QSettings;
};

namespace {

struct KeyPath {
    QString organisation;
    QString application;
    QString group;
};

// "Software\Org\App\Sub\Key" -> Org, App, "Sub/Key".
bool splitKeyPath(const std::string& path, KeyPath& out) {
    const QStringList parts =
        QString::fromStdString(path).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0)
        return false;
    out.organisation = parts[1];
    out.application = parts[2];
    out.group = parts.mid(3).join(QLatin1Char('/'));
    return true;
}

#ifndef Q_OS_WIN
// The user's settings file of `key`, where QSettings keeps it on this
// system: $XDG_CONFIG_HOME (or ~/.config)/<organisation>/<application>.conf.
QString settingsFileName(const KeyPath& key) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + key.organisation + QLatin1Char('/') + key.application +
           QStringLiteral(".conf");
}

// Whether the settings file may be read and written: it is missing or a
// regular file (or a link to one). Reading a FIFO would wait for a writer
// for ever, and saving over a device (or a link to one) would replace it.
bool usableSettingsFile(const QString& fileName) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(fileName);
    if (::stat(name.constData(), &info) == 0)
        return S_ISREG(info.st_mode);
    return errno == ENOENT;
}
#endif

} // namespace

Registry::Registry() = default;
Registry::~Registry() {
    Close();
}

bool Registry::CreateKey(const std::string& path) {
    if (!OpenKey(path))
        return false;
#ifndef Q_OS_WIN
    // A settings file comes into being only when a value is written; create
    // it now so that the key exists from its first use on, as a registry key
    // would.
    const QString fileName = m_key->fileName();
    if (!QFileInfo::exists(fileName)) {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        QFile file(fileName);
        file.open(QIODevice::WriteOnly);
    }
#endif
    return true;
}

bool Registry::OpenKey(const std::string& path) {
    Close();
    KeyPath key;
    if (!splitKeyPath(path, key))
        return false;
#ifdef Q_OS_WIN
    m_key = std::make_unique<Key>(QSettings::NativeFormat, QSettings::UserScope, key.organisation,
                                  key.application);
#else
    // The file is checked before QSettings reads it, and named explicitly
    // so that only this file is read (no system-wide fallbacks).
    const QString fileName = settingsFileName(key);
    if (!usableSettingsFile(fileName))
        return false;
    m_key = std::make_unique<Key>(fileName, QSettings::IniFormat);
#endif
    if (!key.group.isEmpty())
        m_key->beginGroup(key.group);
    return true;
}

std::string Registry::QueryValue(const std::string& name) const {
    if (!m_key)
        return {};
    const QVariant value = m_key->value(QString::fromStdString(name));
    return value.typeId() == QMetaType::QString ? value.toString().toStdString() : std::string();
}

bool Registry::SetValue(const std::string& name, const std::string& value) {
    if (!m_key)
        return false;
    m_key->setValue(QString::fromStdString(name), QString::fromStdString(value));
    m_key->sync();
    return m_key->status() == QSettings::NoError;
}

void Registry::Close() {
    if (m_key)
        m_key->sync();
    m_key.reset();
}

} // namespace platform
