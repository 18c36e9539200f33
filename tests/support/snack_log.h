#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QStringList>

// Every snack bar shown while it lives, in order. A bar stays only seconds, and on a loaded
// machine a test can reach its check after the bar has gone: a log does not depend on timing.
class SnackLog : public QObject {
public:
    SnackLog() { QCoreApplication::instance()->installEventFilter(this); }
    ~SnackLog() override { QCoreApplication::instance()->removeEventFilter(this); }

    const QStringList &texts() const { return m_texts; }
    bool anyStartsWith(const QString &start) const
    {
        for (const QString &text : m_texts)
            if (text.startsWith(start))
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("snackBar"))
            if (const auto *bar = qobject_cast<QLabel *>(watched))
                m_texts << bar->text();
        return false;
    }

private:
    QStringList m_texts;
};
