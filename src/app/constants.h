/*
 * Holds the program's fixed names, version and contact details and a list of central file names as
 * inline constants, so all source files that include the header share one object per constant.
 */
#pragma once

#include <QString>
#include <QStringList>

namespace leitkern {

inline const QString APP_VERSION = QStringLiteral("2026.06.05.1");
inline const QString APP_NAME_DE = QStringLiteral("Ruvur-Avuridoro Duzudividuz");
inline const QString APP_NAME_EN = QStringLiteral("Codex Leitkern Instructions");
inline const QString APP_CONFIG_DIR_NAME = QStringLiteral("RuvurAvuridoroDuzudividuz");
inline const QString WEBSITE_URL = QStringLiteral("https://leitkern.example/");
inline const QString CONTACT_ADDRESS = QStringLiteral("kontakt@leitkern.example");

// QStringList::contains is case-sensitive by default, so the capital ".MD" of the fourth name
// matters.
inline const QStringList CENTRAL_FILE_NAMES = {
    QStringLiteral("AGENTS.md"),
    QStringLiteral("APP-BAUEN.md"),
    QStringLiteral("WEBSEITE-BAUEN.md"),
    QStringLiteral("FUERALLE.MD"),
    QStringLiteral("TRAY_WIN32_TK_DEBUGGING.md"),
    QStringLiteral("orvik_drift_setup_anweisung.txt"),
    QStringLiteral("versionen.txt"),
};

}  // namespace leitkern
