// The English translation against the sources: every text that the sources hand to Qt's
// translation has a finished English entry, and lupdate, run afresh over the sources, finds
// nothing that the committed tirno_en.ts lacks or holds too many.

#include "language/language.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <algorithm>

namespace tirno {
namespace {

struct Entry {
    QString context;
    QString source;
    QString translation;
    // The translation's type: empty for a finished one, else "unfinished", "vanished",
    // "obsolete".
    QString type;
};

std::vector<Entry> entriesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    std::vector<Entry> entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            entry = {context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            entry.translation = xml.readElementText();
            entries.push_back(entry);
        }
    }
    if (xml.hasError()) {
        qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    }
    return entries;
}

QString nameOf(const Entry& entry) {
    return entry.context + QStringLiteral(": ") +
           entry.source.left(60).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The placeholders %1..%99 that `text` uses, each once, sorted: QString::arg fills the lowest
// number first, so a translation that drops one shifts every value after it.
QStringList placeholdersIn(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("%\\d{1,2}"));
    QStringList found;
    for (const auto& match : placeholder.globalMatch(text)) {
        found << match.captured();
    }
    found.sort();
    found.removeDuplicates();
    return found;
}

bool holdsChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.script() == QChar::Script_Han || (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF);
    });
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void everyEnglishEntryIsFinished_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("type");
        for (const Entry& entry : entriesOf(QStringLiteral(TIRNO_ENGLISH_TS))) {
            QTest::newRow(qPrintable(nameOf(entry)))
                << entry.source << entry.translation << entry.type;
        }
    }

    // Finished, in English alone, and filling the same places with the same values.
    void everyEnglishEntryIsFinished() {
        QFETCH(QString, source);
        QFETCH(QString, translation);
        QFETCH(QString, type);
        QCOMPARE(type, QString());
        QVERIFY(!translation.trimmed().isEmpty());
        QVERIFY2(!holdsChinese(translation), qPrintable(translation));
        QCOMPARE(placeholdersIn(translation), placeholdersIn(source));
    }

    // lupdate over today's sources, into a copy of the committed file: a text added to the
    // sources comes in unfinished, a text gone from them is marked vanished.
    void lupdateFindsNothingNewInTheSources() {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString copy = scratch.filePath(QStringLiteral("tirno_en.ts"));
        QVERIFY(QFile::copy(QStringLiteral(TIRNO_ENGLISH_TS), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        QStringList arguments{QStringLiteral("-locations"), QStringLiteral("none"),
                              QStringLiteral("-I"), QStringLiteral(TIRNO_SOURCE_DIR)};
        for (const char* layer : {"link", "session", "panel", "tools", "app"}) {
            arguments << QStringLiteral(TIRNO_SOURCE_DIR "/%1").arg(QLatin1String(layer));
        }
        arguments << QStringLiteral("-ts") << copy;
        QProcess lupdate;
        lupdate.start(QStringLiteral(TIRNO_LUPDATE), arguments);
        QVERIFY(lupdate.waitForFinished(60'000));
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 lupdate.readAllStandardError().constData());

        const std::vector<Entry> committed = entriesOf(QStringLiteral(TIRNO_ENGLISH_TS));
        const std::vector<Entry> fresh = entriesOf(copy);
        QStringList notFinished;
        for (const Entry& entry : fresh) {
            if (!entry.type.isEmpty()) {
                notFinished << entry.type + QStringLiteral(" ") + nameOf(entry);
            }
        }
        QVERIFY2(notFinished.isEmpty(), qPrintable(notFinished.join(QLatin1Char('\n'))));
        QCOMPARE(fresh.size(), committed.size());
        QVERIFY(committed.size() > 200);
    }

    // The language switches the whole application, and back.
    void theChosenLanguageTranslatesEveryLayer_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("english");
        QTest::newRow("a caption") << "tirno::PanelControls"
                                   << "调教部分:"
                                   << "Tuning:";
        QTest::newRow("a flag box") << "tirno::PanelControls"
                                    << "AD超越标志"
                                    << "AD overrange";
        QTest::newRow("a message") << "tirno::PortMessages"
                                   << "串口已经打开"
                                   << "The port is already open";
        QTest::newRow("a line verdict") << "tirno::LineVerdictNames"
                                        << "echo only"
                                        << "echo only";
        QTest::newRow("a report heading") << "tirno::ReadingFields"
                                          << "线性校正"
                                          << "Linear correction";
    }

    void theChosenLanguageTranslatesEveryLayer() {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, english);
        const QByteArray contextName = context.toUtf8();
        const QByteArray sourceText = source.toUtf8();
        const auto shown = [&] {
            return QCoreApplication::translate(contextName.constData(), sourceText.constData());
        };
        PanelLanguage language;
        QCOMPARE(shown(), source);
        QVERIFY(language.use(Language::English));
        QCOMPARE(shown(), english);
        QVERIFY(language.use(Language::Chinese));
        QCOMPARE(shown(), source);
    }

    void onlyZhAndEnNameALanguage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("language"); // -1 for none
        QTest::newRow("zh") << "zh" << int(Language::Chinese);
        QTest::newRow("en") << "en" << int(Language::English);
        QTest::newRow("a locale name") << "en_US" << -1;
        QTest::newRow("capitals") << "EN" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("another language") << "de" << -1;
    }

    void onlyZhAndEnNameALanguage() {
        QFETCH(QString, name);
        QFETCH(int, language);
        const auto named = languageNamed(name);
        QCOMPARE(named.has_value() ? int(*named) : -1, language);
    }
};

} // namespace tirno

QTEST_GUILESS_MAIN(tirno::TranslationsTest)
#include "translations_test.moc"
