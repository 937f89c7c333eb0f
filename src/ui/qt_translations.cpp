/*
 * Swaps the application's Qt translator when the UI language changes. The translator and the
 * language it was loaded for live in two function-local statics, which apply keeps in step.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace leitkern {

namespace {
std::unique_ptr<QTranslator>& translator()
{
    static std::unique_ptr<QTranslator> instance;
    return instance;
}

QString& installed_language()
{
    static QString language;
    return language;
}
}  // namespace

bool QtTranslations::apply(const QString& lang)
{
    if (lang == installed_language())
        return true;
    if (translator()) {
        QCoreApplication::removeTranslator(translator().get());
        translator().reset();
    }
    // Cleared before the load, so a failed load leaves no language recorded and a later call with
    // the same one tries again instead of returning early.
    installed_language().clear();
    if (lang == QLatin1String("en"))
        return true;
    auto loaded = std::make_unique<QTranslator>();
    if (!loaded->load(QStringLiteral("qtbase_") + lang, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(loaded.get());
    translator() = std::move(loaded);
    installed_language() = lang;
    return true;
}

QString QtTranslations::installed()
{
    return installed_language();
}

}  // namespace leitkern
