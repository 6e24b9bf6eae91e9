#pragma once

// The language of the panel's captions, tooltips, messages, tool windows and report. The
// instrument maker's texts, partly in Chinese, are the panel's own and need no translation;
// English comes from the translation built into the program. The desktop's locale is not
// consulted: printed instructions and the instrument's manual name the Chinese captions, so
// the panel shows them unless the technician asks for English.

#include <QString>
#include <QTranslator>
#include <optional>

namespace tirno {

enum class Language {
    Chinese, // the maker's texts as they are: "调教部分:", "显示值", "串口已经打开", ...
    English,
};

// The language that --language names: "zh" or "en"; nothing for any other name.
std::optional<Language> languageNamed(const QString& name);

// Puts every text the panel shows from now on into one language, for the whole application.
// A QCoreApplication must exist; the texts already shown do not change.
class PanelLanguage {
public:
    // False when the program holds no translation for `language` (a build without it).
    bool use(Language language);

private:
    QTranslator english_;
};

} // namespace tirno
