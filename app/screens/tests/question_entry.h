#pragma once

#include "models/imported_question.h"
#include "models/question.h"
#include "utils/text_controller.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// A picture of a question or of a variant: a file the teacher picked here, or the Base64 text a
// stored question came with. The stored text is written back as it came, so a reopened test
// keeps its pictures byte for byte.
struct EntryImage {
    QString path;
    QString base64;

    static EntryImage file(const QString &path) { return {path, {}}; }
    static EntryImage stored(const QString &base64) { return {{}, base64}; }
    // The empty text when a picked file cannot be read.
    QString toBase64() const;
    QByteArray bytes() const;
    bool operator==(const EntryImage &) const = default;
};
using SlotImage = std::optional<EntryImage>;

// The plain values of an entry, kept in a draft while the composer is closed.
struct QSnapshot {
    bool hasVariants = true;
    bool timeEnabled = false;
    bool multiChoice = false;
    QString text;
    QString writtenAnswer;
    QString customTimeText;
    QStringList variantTexts;
    int correctIndex = 0;
    int timeSeconds = 60;
    int variantCount = 4;
    QList<int> correctIndexes;
    int difficulty = 0;
    // Pictures stay with the draft too: a draft without them would save a reopened test bare.
    SlotImage questionImage;
    QList<SlotImage> variantImages;
    int droppedAnswers = 0;
    // The stored kind of a variant question, so that picture questions stay picture questions.
    QuestionType variantType = QuestionType::textVariants;
    bool operator==(const QSnapshot &) const = default;
};

struct DraftSnapshot {
    bool timeEnabled = false;
    QString globalTimeText;
    QList<QSnapshot> questions;
};

// The editable state of one question while the composer is open.
class QuestionEntry {
public:
    static constexpr int kSlots = 10;
    static constexpr int kMostSingle = 6;
    static constexpr int kMostMulti = 10;
    static constexpr int kDefaultTime = 60;
    // A single-choice entry whose answer must be marked again.
    static constexpr int kNoMark = -1;
    static const QStringList &letters();

    explicit QuestionEntry(QString id);
    QuestionEntry(const QuestionEntry &) = delete;
    QuestionEntry &operator=(const QuestionEntry &) = delete;

    static std::unique_ptr<QuestionEntry> fromQuestion(const Question &question, QString id);
    static std::unique_ptr<QuestionEntry> fromImported(const ImportedQuestion &question, QString id);
    static std::unique_ptr<QuestionEntry> fromSnapshot(const QSnapshot &snapshot, QString id);
    static std::unique_ptr<QuestionEntry> duplicateOf(const QuestionEntry &other, QString id);

    static QSnapshot snapshotOfImported(const ImportedQuestion &question);
    static QSnapshot snapshotOfCourseQuestion(const Question &question);

    // How many slots a source with `n` variants opens with.
    static int singleChoiceCount(int n);
    static int multiChoiceCount(int n);

    // The first broken rule's message, or none.
    std::optional<QString> validate(bool requireDifficulty) const;
    QSnapshot toSnapshot() const;
    // The saved form; picked files are read now.
    Question toQuestion() const;

    bool isCorrect(int slot) const;
    int mostVariants() const { return multiChoice ? kMostMulti : kMostSingle; }
    void toggleCorrect(int slot);
    void removeVariant(int slot);
    // A tap on the mode in force changes nothing; a lowered count that hides the single-choice
    // mark clears it, so that validation asks for the answer again.
    void setMode(bool variants, bool multi);

    QString id;
    bool hasVariants = true;
    bool multiChoice = false;
    std::unique_ptr<TextController> questionCtrl;
    SlotImage questionImage;
    std::array<std::unique_ptr<TextController>, kSlots> variantCtrls;
    std::array<SlotImage, kSlots> variantImages;
    int correctIndex = 0;
    QList<int> correctIndexes; // a set, in the order its members were added
    int variantCount = 4;
    std::unique_ptr<TextController> writtenAnswerCtrl;
    bool timeEnabled = false;
    int timeSeconds = kDefaultTime;
    std::unique_ptr<TextController> customTimeCtrl;
    int difficulty = 0;
    // Answers of a stored question beyond the ten slots; they are not saved again.
    int droppedAnswers = 0;
    // The kind a variant question is saved as: the stored one for a loaded question (pictures in
    // the question, in the variants or both), textVariants for one made here.
    QuestionType variantType = QuestionType::textVariants;
};
