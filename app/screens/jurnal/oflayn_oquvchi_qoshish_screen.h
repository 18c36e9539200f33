#pragma once

#include "models/guruh.h"
#include "screens/stand_ins/stand_in_page.h"

#include <optional>

// The form of a pupil without the app: added to a group, or edited.
class OflaynOquvchiQoshishScreen : public StandInPage {
    Q_OBJECT
public:
    // Without a pupil the form adds one to the group; with one it edits that pupil.
    explicit OflaynOquvchiQoshishScreen(QString guruhId, std::optional<Subscriber> subscriber = std::nullopt,
                                        QWidget *parent = nullptr);
    const QString &guruhId() const { return m_guruhId; }
    bool isEditing() const { return m_subscriber.has_value(); }

private:
    QString m_guruhId;
    std::optional<Subscriber> m_subscriber;
};
