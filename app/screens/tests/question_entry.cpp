/*
 * Moves one test question between its editable entry, the plain snapshot a draft holds and the
 * stored question. A factory fills a fresh entry and brings counts and marks into range; edits
 * then change the entry in place; validate, toQuestion and toSnapshot read it out again. An entry
 * has kSlots slots throughout, and variantCount alone decides how many of them are shown and
 * saved, so slots beyond it may still hold text. Marks are slot numbers, which means that code
 * moving or hiding slots must adjust them too.
 */
#include "screens/tests/question_entry.h"

#include <QFile>

#include <algorithm>

namespace {

std::unique_ptr<TextController> controller(const QString &text = {})
{
    return std::make_unique<TextController>(text);
}

QString textAt(const QStringList &texts, int i)
{
    return i < texts.size() ? texts.at(i) : QString();
}

SlotImage storedImage(const QString &base64)
{
    if (base64.isEmpty())
        return std::nullopt;
    return EntryImage::stored(base64);
}

int clampInt(qint64 value, int low, int high)
{
    // The clamp runs in 64 bits before the cast, so a huge index lands on the high end instead of
    // wrapping. A high bound below the low one is raised to it, since std::clamp needs ordered
    // bounds.
    return int(std::clamp<qint64>(value, low, std::max(low, high)));
}

// The imported mark, unless it lies on a slot the count no longer shows: then none, rather than a
// neighbour's text saved as the answer.
int importedMark(qint64 index, int variants, int count)
{
    if (variants <= 0)
        return 0;
    // With eight variants and a count of six, index 3 stays 3, while index 7 lies on a hidden slot
    // and gives kNoMark.
    const int mark = clampInt(index, 0, variants - 1);
    return mark < count ? mark : QuestionEntry::kNoMark;
}

// A stored question keeps every answer that fits the ten slots, whatever its mode's own limit.
int storedCount(bool multi, int n)
{
    // Eight single-choice answers open eight slots although kMostSingle is six; two answers open
    // four.
    return multi ? QuestionEntry::multiChoiceCount(n) : std::clamp(n, 4, QuestionEntry::kSlots);
}

int storedCorrectIndex(qint64 index, int answers)
{
    return clampInt(index, 0, std::clamp(answers - 1, 0, QuestionEntry::kSlots - 1));
}

QList<int> slotsWithin(const QList<qint64> &indexes)
{
    // The range check precedes the cast, so no wide index wraps into a valid slot. [3, 3, 12, 0]
    // becomes [3, 0], the first occurrence keeping its place.
    QList<int> out;
    for (qint64 i : indexes)
        if (i >= 0 && i < QuestionEntry::kSlots && !out.contains(int(i)))
            out.append(int(i));
    return out;
}

} // namespace

QByteArray EntryImage::bytes() const
{
    // A path wins over stored text, and the file is read anew on each call, so it must still be
    // there when the test is saved.
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }
    return QByteArray::fromBase64(base64.toLatin1());
}

QString EntryImage::toBase64() const
{
    if (path.isEmpty())
        return base64;
    return QString::fromLatin1(bytes().toBase64());
}

const QStringList &QuestionEntry::letters()
{
    static const QStringList list{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                  QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                                  QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("I"),
                                  QStringLiteral("J")};
    return list;
}

QuestionEntry::QuestionEntry(QString entryId)
    : id(std::move(entryId)), questionCtrl(controller()), writtenAnswerCtrl(controller()),
      customTimeCtrl(controller())
{
    // Hidden slots get a controller too, so the other methods use any slot without a null check.
    for (auto &slot : variantCtrls)
        slot = controller();
}

int QuestionEntry::singleChoiceCount(int n)
{
    return std::clamp(n, 4, kMostSingle);
}

int QuestionEntry::multiChoiceCount(int n)
{
    return std::clamp(n, 2, kMostMulti);
}

std::unique_ptr<QuestionEntry> QuestionEntry::fromQuestion(const Question &question, QString id)
{
    auto entry = std::make_unique<QuestionEntry>(std::move(id));
    const int n = int(question.answers.size());
    entry->hasVariants = question.type != QuestionType::writtenAnswer;
    entry->multiChoice = question.multiChoice;
    entry->questionCtrl->setText(question.text);
    entry->questionImage = storedImage(question.imageBase64);
    for (int i = 0; i < kSlots && i < n; ++i) {
        entry->variantCtrls[i]->setText(question.answers.at(i).text);
        entry->variantImages[i] = storedImage(question.answers.at(i).imageBase64);
    }
    entry->correctIndex = storedCorrectIndex(question.correctIndex, n);
    entry->correctIndexes = slotsWithin(question.correctIndexes);
    // Relies on hasVariants and multiChoice being set above. A written question gets four, so a
    // switch to variants opens with four slots.
    entry->variantCount = entry->hasVariants ? storedCount(entry->multiChoice, n) : 4;
    if (!entry->hasVariants && n > 0)
        entry->writtenAnswerCtrl->setText(question.answers.first().text);
    entry->difficulty = int(question.difficulty);
    entry->droppedAnswers = entry->hasVariants ? std::max(0, n - kSlots) : 0;
    // A written question leaves variantType at its default, since toQuestion saves this value as
    // the kind once the entry is switched to variants.
    if (entry->hasVariants)
        entry->variantType = question.type;
    return entry;
}

namespace {

// A question taken from a stored test comes back as it was stored: its deltas, its kind, its
// marks and its pictures, whatever the plain form shows.
Question storedFormOf(const ImportedQuestion &question)
{
    Question q = *question.stored;
    q.imageBase64 = question.imageBase64;
    q.difficulty = question.difficulty;
    return q;
}

} // namespace

std::unique_ptr<QuestionEntry> QuestionEntry::fromImported(const ImportedQuestion &question, QString id)
{
    if (question.stored)
        return fromQuestion(storedFormOf(question), std::move(id));
    auto entry = std::make_unique<QuestionEntry>(std::move(id));
    const int n = int(question.variants.size());
    entry->hasVariants = question.hasVariants;
    entry->questionCtrl->setText(question.questionText);
    // Fills slots beyond the count as well: with eight variants six are shown, yet the seventh and
    // eighth texts stay in their controllers.
    for (int i = 0; i < kSlots; ++i)
        entry->variantCtrls[i]->setText(textAt(question.variants, i));
    entry->variantCount = question.hasVariants ? singleChoiceCount(n) : 4;
    if (question.hasVariants)
        entry->correctIndex = importedMark(question.correctIndex, n, entry->variantCount);
    entry->writtenAnswerCtrl->setText(question.writtenAnswer);
    entry->difficulty = int(question.difficulty);
    return entry;
}

std::unique_ptr<QuestionEntry> QuestionEntry::fromSnapshot(const QSnapshot &snapshot, QString id)
{
    auto entry = std::make_unique<QuestionEntry>(std::move(id));
    entry->hasVariants = snapshot.hasVariants;
    entry->timeEnabled = snapshot.timeEnabled;
    entry->multiChoice = snapshot.multiChoice;
    entry->questionCtrl->setText(snapshot.text);
    entry->writtenAnswerCtrl->setText(snapshot.writtenAnswer);
    entry->customTimeCtrl->setText(snapshot.customTimeText);
    for (int i = 0; i < kSlots; ++i) {
        entry->variantCtrls[i]->setText(textAt(snapshot.variantTexts, i));
        // snapshotOfCourseQuestion lists no pictures, so the list can be shorter than the slots;
        // the rest stay without one.
        if (i < snapshot.variantImages.size())
            entry->variantImages[i] = snapshot.variantImages.at(i);
    }
    entry->questionImage = snapshot.questionImage;
    entry->correctIndex = snapshot.correctIndex;
    entry->timeSeconds = snapshot.timeSeconds;
    entry->variantCount = snapshot.variantCount;
    // Repeats are dropped here and the order of first marking is kept, which holds correctIndexes
    // to a set for toggleCorrect.
    entry->correctIndexes.clear();
    for (int i : snapshot.correctIndexes)
        if (!entry->correctIndexes.contains(i))
            entry->correctIndexes.append(i);
    entry->difficulty = snapshot.difficulty;
    entry->droppedAnswers = snapshot.droppedAnswers;
    entry->variantType = snapshot.variantType;
    return entry;
}

std::unique_ptr<QuestionEntry> QuestionEntry::duplicateOf(const QuestionEntry &other, QString id)
{
    // An entry cannot be copied, as it owns its controllers; going through a snapshot gives the
    // duplicate controllers of its own, so editing one leaves the other alone.
    return fromSnapshot(other.toSnapshot(), std::move(id));
}

QSnapshot QuestionEntry::snapshotOfImported(const ImportedQuestion &question)
{
    // A throwaway entry applies the same limits as a real load; its id does not matter, as a
    // snapshot holds none.
    if (question.stored)
        return fromQuestion(storedFormOf(question), QString())->toSnapshot();
    QSnapshot s;
    const int n = int(question.variants.size());
    s.hasVariants = question.hasVariants;
    s.text = question.questionText;
    for (int i = 0; i < kMostSingle; ++i)
        s.variantTexts.append(textAt(question.variants, i));
    s.variantCount = question.hasVariants ? singleChoiceCount(n) : 4;
    if (question.hasVariants)
        s.correctIndex = importedMark(question.correctIndex, n, s.variantCount);
    s.writtenAnswer = question.hasVariants ? QString() : question.writtenAnswer;
    return s;
}

QSnapshot QuestionEntry::snapshotOfCourseQuestion(const Question &question)
{
    QSnapshot s;
    const int n = int(question.answers.size());
    s.hasVariants = question.type != QuestionType::writtenAnswer;
    s.multiChoice = question.multiChoice;
    s.text = question.text;
    for (int i = 0; i < kSlots; ++i)
        s.variantTexts.append(i < n ? question.answers.at(i).text : QString());
    s.correctIndex = s.hasVariants ? storedCorrectIndex(question.correctIndex, n) : 0;
    if (s.multiChoice)
        for (qint64 i : question.correctIndexes)
            s.correctIndexes.append(int(i));
    s.variantCount = s.hasVariants ? storedCount(s.multiChoice, n) : 4;
    if (!s.hasVariants && n > 0)
        s.writtenAnswer = question.answers.first().text;
    if (s.hasVariants)
        s.variantType = question.type;
    return s;
}

std::optional<QString> QuestionEntry::validate(bool requireDifficulty) const
{
    if (questionCtrl->text().trimmed().isEmpty())
        return QStringLiteral("Savol matni bo'sh bo'lmasin");
    if (hasVariants) {
        // A slot passes with a picture alone; hidden slots are not looked at, so text left in them
        // cannot fail the check.
        for (int i = 0; i < variantCount && i < kSlots; ++i)
            if (variantCtrls[i]->text().trimmed().isEmpty() && !variantImages[i])
                return letters().at(i) + QStringLiteral(" varianti bo'sh bo'lmasin");
        // A mark on a hidden slot does not count: marks [5] with four variants fail, as does
        // kNoMark, which is below zero.
        const bool marked = multiChoice ? std::any_of(correctIndexes.begin(), correctIndexes.end(),
                                                      [this](int i) { return i < variantCount; })
                                        : correctIndex >= 0 && correctIndex < variantCount;
        if (!marked)
            return QStringLiteral("Kamida bitta to'g'ri javobni tanlang");
    } else if (writtenAnswerCtrl->text().trimmed().isEmpty()) {
        return QStringLiteral("To'g'ri javob yozilmagan");
    }
    if (requireDifficulty && (difficulty < 1 || difficulty > 5))
        return QStringLiteral("Savol qiyinlik darajasini belgilang");
    return std::nullopt;
}

QSnapshot QuestionEntry::toSnapshot() const
{
    QSnapshot s;
    s.hasVariants = hasVariants;
    s.timeEnabled = timeEnabled;
    s.multiChoice = multiChoice;
    s.text = questionCtrl->text();
    s.writtenAnswer = writtenAnswerCtrl->text();
    s.customTimeText = customTimeCtrl->text();
    for (int i = 0; i < kSlots; ++i) {
        s.variantTexts.append(variantCtrls[i]->text());
        s.variantImages.append(variantImages[i]);
    }
    s.questionImage = questionImage;
    s.correctIndex = correctIndex;
    s.timeSeconds = timeSeconds;
    s.variantCount = variantCount;
    s.correctIndexes = correctIndexes;
    s.difficulty = difficulty;
    s.droppedAnswers = droppedAnswers;
    s.variantType = variantType;
    return s;
}

Question QuestionEntry::toQuestion() const
{
    Question q;
    q.id = id;
    q.text = questionCtrl->text().trimmed();
    q.imageBase64 = questionImage ? questionImage->toBase64() : QString();
    q.ball = 1;
    q.difficulty = difficulty;
    if (hasVariants) {
        const int count = std::clamp(variantCount, 0, int(kSlots));
        for (int i = 0; i < count; ++i) {
            Answer a;
            a.id = id + QStringLiteral("_a") + QString::number(i);
            a.text = variantCtrls[i]->text().trimmed();
            a.imageBase64 = variantImages[i] ? variantImages[i]->toBase64() : QString();
            q.answers.append(a);
        }
        q.type = variantType;
        // kNoMark is saved as 0 here, so an entry without an answer must be stopped by validate
        // beforehand.
        q.correctIndex = std::clamp(correctIndex, 0, std::max(0, count - 1));
        q.multiChoice = multiChoice;
        if (multiChoice) {
            // Marks are held in tapping order and may lie on hidden slots; with four variants [3,
            // 0, 5] is saved as [0, 3].
            QList<int> marks;
            for (int i : correctIndexes)
                if (i >= 0 && i < count)
                    marks.append(i);
            std::sort(marks.begin(), marks.end());
            for (int i : marks)
                q.correctIndexes.append(i);
        }
    } else {
        Answer a;
        a.id = id + QStringLiteral("_a0");
        a.text = writtenAnswerCtrl->text().trimmed();
        q.answers.append(a);
        q.type = QuestionType::writtenAnswer;
    }
    return q;
}

bool QuestionEntry::isCorrect(int slot) const
{
    return multiChoice ? correctIndexes.contains(slot) : correctIndex == slot;
}

void QuestionEntry::toggleCorrect(int slot)
{
    // A single mark moves but is not taken away: tapping the marked slot leaves it marked.
    if (!multiChoice) {
        correctIndex = slot;
        return;
    }
    if (correctIndexes.contains(slot))
        correctIndexes.removeAll(slot);
    else
        correctIndexes.append(slot);
}

void QuestionEntry::removeVariant(int slot)
{
    const int n = variantCount;
    if (slot < 0 || slot >= n)
        return;
    // Texts and pictures move up while the controllers stay with their slots. Removing B from A to
    // D copies C into B and D into C.
    for (int j = slot; j <= n - 2; ++j) {
        variantCtrls[j]->setText(variantCtrls[j + 1]->text());
        variantImages[j] = variantImages[j + 1];
    }
    // The freed last slot is emptied, or its old text would come back once the count grows.
    variantCtrls[n - 1]->setText(QString());
    variantImages[n - 1] = std::nullopt;
    // The mark follows its text when a variant before it goes.
    if (correctIndex == slot)
        correctIndex = 0;
    else if (correctIndex > slot)
        correctIndex -= 1;
    if (multiChoice) {
        // Marks past the removed slot move down with their texts: removing slot 1 turns [0, 1, 3]
        // into [0, 2].
        QList<int> kept;
        for (int i : correctIndexes)
            if (i != slot)
                kept.append(i > slot ? i - 1 : i);
        correctIndexes = kept;
    }
    variantCount = n - 1;
}

void QuestionEntry::setMode(bool variants, bool multi)
{
    // The early return also spares a stored single-choice question with eight answers, which a tap
    // on its own mode would otherwise cut to six.
    if (variants == hasVariants && (!variants || multi == multiChoice))
        return;
    // Only the flag changes, so texts, marks and multiChoice are still there when the teacher goes
    // back to variants.
    if (!variants) {
        hasVariants = false;
        return;
    }
    hasVariants = true;
    multiChoice = multi;
    if (!multi && variantCount > kMostSingle)
        variantCount = kMostSingle;
    if (multi && variantCount < 2)
        variantCount = 2;
    // Runs after the count is settled: eight multi-choice slots with correctIndex 7 become six,
    // and the mark is cleared.
    if (!multi && correctIndex >= variantCount)
        correctIndex = kNoMark;
}
