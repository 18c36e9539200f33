// The renderer and KaTeX must agree on which texts are formulas: every key's output, the writer's
// table, the fuzz corpus and a set of broken texts. Where they differ on purpose, the list below
// says why.

#include "editor_support.h"

#include "async/task.h"
#include "formula/render/math_formula.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString kSource = QStringLiteral(TOVREL_SOURCE_DIR);

// Where the renderer and KaTeX differ on purpose: the reason, or an empty text.
QString deliberateDifference(const QString &latex)
{
    // KaTeX breaks a display formula at "\\" anywhere; here lines live in an environment (the
    // editor's "cases"), so a break elsewhere is a mistake to show.
    if (latex.contains(QLatin1String("\\\\")) && !latex.contains(QLatin1String("\\begin")))
        return QStringLiteral("line break outside an environment");
    // KaTeX reads unbraced sizes after \rule; TeX would take one character each.
    static const QRegularExpression unbracedRule(QStringLiteral(R"re(\\rule\s*[^{\s])re"));
    if (unbracedRule.match(latex).hasMatch())
        return QStringLiteral("\\rule takes braced sizes");
    return {};
}

QStringList keyOutputs()
{
    QStringList out;
    QWidget context;
    const auto apply = [&](const KeyAction &key) {
        MathController c;
        async::waitFor(key.apply(&context, c));
        out << c.latex() << c.latexWithCaret();
        // And with something typed into the slot the key left the caret in.
        c.insertAtom(QStringLiteral("x"));
        out << c.latex() << c.latexWithCaret();
    };
    for (int tab = 0; tab < 5; ++tab) {
        for (const KeyAction &key : FormulaKeyboard::keys(tab)) {
            out << key.label;
            // The matrix key waits for a dialog; the faces and the model tests cover its forms.
            if (key.label.startsWith(QLatin1String("\\begin")))
                continue;
            apply(key);
            for (const KeyAction &variant : key.variants) {
                out << variant.label;
                apply(variant);
            }
        }
    }
    return out;
}

// The expected texts of the writer's table, read from its source.
QStringList writerTable()
{
    QFile file(kSource + QStringLiteral("/tests/formula/math_writer_test.cpp"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf(QLatin1String("void MathWriterTest::cleanLatex_data"));
    const qsizetype end = text.indexOf(QLatin1String("\n}\n"), start);
    const QString body = text.mid(start, end - start);
    QStringList out;
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)"\);)re"));
    for (auto it = literal.globalMatch(body); it.hasNext();) {
        QString s = it.next().captured(1);
        s.replace(QLatin1String("\\\\"), QLatin1String("\x01"));
        s.replace(QLatin1String("\\\""), QLatin1String("\""));
        s.replace(QLatin1Char('\x01'), QLatin1Char('\\'));
        out << s;
    }
    return out;
}

QStringList fuzzCorpus()
{
    QStringList out;
    const QDir dir(kSource + QStringLiteral("/fuzz/formula/corpus/formula"));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = file.readAll();
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        const QString text = QString::fromUtf8(bytes);
        if (text.isEmpty())
            continue;
        out << text << MathController(text).latex();
    }
    return out;
}

QStringList brokenTexts()
{
    return {"\\frac{a}{b",
            "a}b",
            "\\foo x",
            "x^",
            "x^2^3",
            "x_1_2",
            "x^{2}'",
            "\\left( x",
            "x\\right)",
            "a&b",
            "a\\\\b",
            "\\begin{pmatrix}a&b",
            "\\begin{pmatrix}a\\end{cases}",
            "\\begin{foo}a\\end{foo}",
            "\\sqrt[3{x}",
            "$x$",
            "x\\",
            "\\left\\alpha x\\right)",
            "{",
            "}",
            "^",
            "\\frac{1}",
            "#",
            "\\end{cases}"};
}

} // namespace

class KatexOracleTest : public QObject {
    Q_OBJECT

private slots:
    void rendererAndKatexAgree()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        QVERIFY2(!node.isEmpty(), "node is missing: scripts/setup installs it");
        const QString modules = kSource + QStringLiteral("/tools/npm/node_modules");
        QVERIFY2(QFile::exists(modules + QStringLiteral("/katex/package.json")),
                 "katex is missing: scripts/setup runs npm ci in tools/npm");

        QStringList inputs;
        const QList<QPair<QString, QStringList>> sets = {{"keys", keyOutputs()},
                                                         {"writer table", writerTable()},
                                                         {"fuzz corpus", fuzzCorpus()},
                                                         {"broken", brokenTexts()}};
        for (const auto &[name, set] : sets) {
            QVERIFY2(set.size() > 3, qPrintable(name));
            inputs << set;
        }
        inputs.removeDuplicates();

        QTemporaryDir dir;
        QFile in(dir.filePath(QStringLiteral("inputs.json")));
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(QJsonDocument(QJsonArray::fromStringList(inputs)).toJson());
        in.close();
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), modules);
        run.setProcessEnvironment(env);
        run.start(node, {kSource + QStringLiteral("/tests/formula_editor/katex_verdicts.js"), in.fileName()});
        QVERIFY(run.waitForFinished(120000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
        const QJsonArray verdicts = QJsonDocument::fromJson(run.readAllStandardOutput()).array();
        QCOMPARE(verdicts.size(), inputs.size());

        QStringList disagreements;
        int accepted = 0;
        for (int i = 0; i < inputs.size(); ++i) {
            const QJsonObject v = verdicts[i].toObject();
            const bool katexOk = v.value(QStringLiteral("ok")).toBool();
            const mathrender::MathFormula f = mathrender::MathFormula::parse(inputs[i]);
            accepted += katexOk;
            if (katexOk == f.isValid() || !deliberateDifference(inputs[i]).isEmpty())
                continue;
            disagreements << QStringLiteral("%1\n    renderer: %2\n    katex: %3")
                                 .arg(inputs[i], f.isValid() ? QStringLiteral("accepts") : f.errorMessage(),
                                      katexOk ? QStringLiteral("accepts")
                                              : v.value(QStringLiteral("error")).toString());
        }
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join('\n')));
        // Both sides must have had something to accept and something to refuse.
        QVERIFY(accepted > 100);
        QVERIFY(accepted < inputs.size());
    }
};

TOVREL_REGISTER_TEST(KatexOracleTest);
#include "katex_oracle_test.moc"
