#include "language.h"

#include <QCoreApplication>

namespace tirno {
namespace {

// Where the build puts the compiled English translation among the program's resources.
constexpr auto EnglishTranslation = ":/i18n/tirno_en.qm";

} // namespace

std::optional<Language> languageNamed(const QString& name) {
    if (name == QLatin1String("zh")) {
        return Language::Chinese;
    }
    if (name == QLatin1String("en")) {
        return Language::English;
    }
    return std::nullopt;
}

bool PanelLanguage::use(Language language) {
    QCoreApplication::removeTranslator(&english_);
    if (language == Language::Chinese) {
        return true;
    }
    return english_.load(QString::fromLatin1(EnglishTranslation)) &&
           QCoreApplication::installTranslator(&english_);
}

} // namespace tirno
