#pragma once

#include "fake_backend.h"

#include <QDateTime>
#include <QProcess>

// Routes and sample records of the local backend. Each family of screens adds its own.
namespace sample {

inline const char *kPhone = "+998901234567";
inline const char *kPassword = "ustoz123";

void installAccount(FakeBackend &backend);
// The profile's texts, contacts and photo, kept while the backend runs (one marked name is
// refused), and the warnings of the account.
void installProfile(FakeBackend &backend);
// The profile fields as they stand now, which /auth/me gives with the teacher.
nlohmann::ordered_json profileFields();
// Empty or small lists for the screens a start loads.
void installLists(FakeBackend &backend);
// Promo codes in every status: active (for all, for one pupil with and without a name), used five
// times, expired, cancelled and one of a status the client does not know.
nlohmann::ordered_json samplePromoCodes();
// The buyers of the library's paid contents, with names, pupil ids and sale times.
nlohmann::ordered_json sampleBuyers(const std::string &contentId);
// The rows of GET /contents/my that installLists serves.
nlohmann::ordered_json listContents();
// The dashboard and the notifications: announcements, notifications of every category, more
// contents with a live test running now, subscribers and active olympiads.
void installHome(FakeBackend &backend);
// The Telegram confirmation of a new teacher: the bot sends its code a few seconds after the
// start, printed to this program's output.
void installSignUp(FakeBackend &backend);
// Whether the confirmation `code` was verified for `phone`.
bool confirmedPhone(const std::string &code, const std::string &phone);
// Journal classes with pupils, attendance and homework; creates, saves and deletions are kept.
void installJournal(FakeBackend &backend);
// The contents library: every kind of content in several statuses, folders, shares and results.
void installLibrary(FakeBackend &backend);
// The uploads of the advertisement forms: a book cover and a sample PDF, each given a new key.
void installAds(FakeBackend &backend);
// The pages of an uploaded PDF, counted from its page objects; a file without any counts as
// kFallbackPdfPages.
inline constexpr int kFallbackPdfPages = 12;
int pdfPageCount(const QByteArray &pdf);
// Two PDF books in the library, a free one with a cover and a paid one, and the stored covers.
void installBooks(FakeBackend &backend);
// Attendance: the parents' notification and two archived months of every group.
void installAttendance(FakeBackend &backend);
// Sets the given fields of a pupil in every journal class that holds it.
void updateJournalPupil(const std::string &id, const nlohmann::ordered_json &fields);
// The teacher's subscribers, offline pupils created and edited, and messages to pupils.
void installPupils(FakeBackend &backend);
// The pupils of a journal class as it stands now; empty for an unknown id.
nlohmann::ordered_json journalPupils(const std::string &groupId);
// Payment receipts, the debt report, the reminder, debtor warnings and the parents' Telegram
// links; receipts, flags, templates and parents' data are kept while the backend runs.
void installPayments(FakeBackend &backend);
// The live-session routes and socket.io: a node peer on the public port that hands every other
// route to the sample backend.
bool livePeerAvailable();
bool startLivePeer(QProcess &peer, int port, const QString &backendUrl, const QStringList &options = {});
// Who watched the problem collections' videos, the YouTube check and the cover frames of
// uploaded videos.
void installVideo(FakeBackend &backend);
// The workbook generator: the page estimate, the book and answers PDFs (the answers fail for a
// title with "Javobsiz") and the template library with two samples; saves and deletes are kept.
void installWorkbook(FakeBackend &backend);
nlohmann::ordered_json sampleWatchers();
// A picture of a video frame at the given second.
QByteArray sampleFrame(int seconds);

// The answer keys of the paper tests: the ones printed while the backend runs and two samples (one
// printed for 7-A's pupils, one without a group), their stored scans, both deletions, and the scan
// of a sheet's photo: a picture at least 600 pixels wide is graded, anything else is not found.
void installAnswerKeys(FakeBackend &backend);
// Arithmetic sets and assignments: created sets are kept; each olympiad's monitor moves from
// waiting to started to finished on the start and finish calls, and its results are a small PDF.
// The dashboard's active olympiads ("ma1" waiting, "ma2" running) are among them.
void installOlympiads(FakeBackend &backend);

// The statistics of the journal: a group's learning figures, each homework's pupils with stars
// and warnings, and the test results sent for a group.
void installJournalStatistics(FakeBackend &backend);

// Puts a created content row at the head of the library, so that a saved test is listed.
void keepContent(const nlohmann::ordered_json &row);

// The document parse answers with a few questions and a warning; a course, a lesson and a test
// hold questions of their own for the import from other contents.
void installTestImport(FakeBackend &backend);
nlohmann::ordered_json importCourseSections();
nlohmann::ordered_json importLessonTopics();
// The data of a live test saved with its questions and every setting, a week ahead.
nlohmann::ordered_json editableLiveTest(nlohmann::ordered_json data);
// The similar-problem search of the video solutions: a carbonate problem is found twice (once
// without a teacher's name), and another teacher's collection opens with three video solutions.
void installCollections(FakeBackend &backend);
nlohmann::ordered_json sampleForeignCollection();
// The topics of the teacher's own olympiad collection: a direct solution, subtopics, and one
// topic still without a video.
nlohmann::ordered_json sampleOwnCollectionTopics();
// A saved test worth editing: questions of each kind, shuffle ranges, points by range.
nlohmann::ordered_json editableTestFields();
// A saved course worth editing: a flat topic with stage tests, a split topic and a bare topic.
nlohmann::ordered_json editableCourseSections();

// Replies of real sizes in place of the small ones, for the hold benchmark: 50,000 contents of
// every kind and status (one test with ten 4000 × 3000 photos among them), notifications and
// subscribers, and a journal of 40 groups × 25 pupils × 400 marked days.
void installHeavy(FakeBackend &backend);
// The income tab: about forty sales of every kind over two months up to `now`, and the income
// statistics of each period summed from them (the year adds earlier months).
void installIncome(FakeBackend &backend);
nlohmann::ordered_json sampleSales(const QDateTime &now);
nlohmann::ordered_json sampleIncomeStatistics(const std::string &period, const QDateTime &now);

// Stories of both kinds with their viewers, the video upload, and the assistant chat with a
// Markdown reply, its actions and a conversation id; a message that names 503 is refused as by an
// assistant that is not set up. The stories go ahead of the library's contents.
void installStories(FakeBackend &backend);
nlohmann::ordered_json sampleStories(const QString &base);
nlohmann::ordered_json sampleStoryViewers();
QByteArray sampleStoryCover(int variant);
nlohmann::ordered_json sampleAssistantReply(const std::string &message, int turn);

// The worksheet PDFs of any arithmetic set ("/pdf", "/pdf-answers" with or without "combined"),
// and new sets when no other family stores them.
void installWorksheet(FakeBackend &backend);

} // namespace sample
