/*
 * Pins the specialization and subject tables by sample entries, list sizes and key uniqueness,
 * then drives SubjectState over a preferences file in a temporary folder. The lookup tests share
 * no state. The last test builds two stores in turn over one Preferences object, and writes the
 * key between them.
 */
#include "store_test_util.h"

#include "models/subject.h"
#include "state/subject_state.h"
#include "support/test_main.h"

#include <QSet>

using namespace stores;

class CatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void specializationLookup_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("category");
        QTest::addColumn<uint>("color");
        QTest::newRow("subject entry") << "matematika" << true << "subject" << 0x4F46E5u;
        QTest::newRow("last profession") << "boshqa_kasb" << true << "profession_it" << 0x78716Cu;
        QTest::newRow("subject catalogue key") << "ona_tili_adabiyot" << false << "" << 0u;
        QTest::newRow("empty") << "" << false << "" << 0u;
        QTest::newRow("case counts") << "Matematika" << false << "" << 0u;
    }
    void specializationLookup()
    {
        QFETCH(QString, key);
        QFETCH(bool, found);
        const auto entry = specializationByKey(key);
        QCOMPARE(entry.has_value(), found);
        // An unknown key gives an empty optional, so category and color are fetched only for found
        // rows; the "" and 0u in the other rows are never compared.
        if (found) {
            QFETCH(QString, category);
            QFETCH(uint, color);
            QCOMPARE(entry->category, category);
            QCOMPARE(entry->color, color);
        }
    }

    void catalogueShapes()
    {
        QCOMPARE(subjectSpecializations().size(), 15);
        QCOMPARE(professionItSpecializations().size(), 16);
        // A set drops duplicates, so 15 + 16 entries give 31 only if no key repeats within a list
        // or across the two.
        QSet<QString> keys;
        for (const auto *list : {&subjectSpecializations(), &professionItSpecializations()})
            for (const Specialization &entry : *list)
                keys.insert(entry.key);
        QCOMPARE(keys.size(), 31); // unique over both lists
        QCOMPARE(specializationByKey(QStringLiteral("oshpazlik"))->emoji,
                 QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x8D\xB3"));
        QCOMPARE(specializationByKey(QStringLiteral("gozallik"))->title,
                 QStringLiteral("Go'zallik (Sartaroshlik, Vizaj, Manikyur...)"));
    }

    void subjectLookup()
    {
        QVERIFY(!subjectByKey(QStringLiteral("ona_tili_adabiyoti")));
        // The expected subject is taken by position, so inserting or moving a subject ahead of the
        // fifth one breaks this check.
        QCOMPARE(subjectByKey(QStringLiteral("tarix")), allSubjects().at(4));
        QCOMPARE(subjectByKey(QStringLiteral("kimyo"))->color, 0x8B5CF6u);
    }

    void subjectStateReadsAndClears()
    {
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("p.ini")));
        {
            SubjectState state(preferences);
            QVERIFY(state.selected().isEmpty());
            QSignalSpy spy(&state, &SubjectState::changed);
            state.clear(); // notifies even when nothing was selected
            QCOMPARE(spy.count(), 1);
        }
        // Written straight to the preferences, so the selection the second store reports can only
        // come from there.
        preferences.setString(QStringLiteral("selected_subject"), QStringLiteral("tarix"));
        SubjectState state(preferences);
        QCOMPARE(state.selected(), QStringLiteral("tarix"));
        state.clear();
        QVERIFY(state.selected().isEmpty());
        // Clearing must remove the stored key itself, or the old subject would return with the
        // next store.
        QVERIFY(!preferences.contains(QStringLiteral("selected_subject")));
    }
};

TOVREL_REGISTER_TEST(CatalogueTest);
#include "catalogue_test.moc"
