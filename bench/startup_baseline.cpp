// The start-up benchmark's yardstick: a bare Qt Widgets window of the program's size, stamped at its
// first shown frame the way the program is (TOVREL_FIRST_FRAME_FILE).
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <time.h>

namespace {

class Window : public QWidget {
public:
    explicit Window(QString path) : m_path(std::move(path)) {}

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done && isVisible() && !m_path.isEmpty()) {
            m_done = true;
            QTimer::singleShot(0, this, [this] { stamp(); });
        }
        return QWidget::event(event);
    }

private:
    void stamp()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec) + '\n');
    }

    QString m_path;
    bool m_done = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window(qEnvironmentVariable("TOVREL_FIRST_FRAME_FILE"));
    window.setWindowTitle(QStringLiteral("Tovrel — Ustoz"));
    window.resize(1280, 800); // the launcher's window size
    window.show();
    return QApplication::exec();
}
