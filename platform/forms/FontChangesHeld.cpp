#include "platform/forms/FontChangesHeld.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <utility>

TFontChangesHeld::TFontChangesHeld()
{
    QCoreApplication::instance()->installEventFilter(this);
}

// Gone unreleased, with its form: the widgets go too, and hear nothing more.
TFontChangesHeld::~TFontChangesHeld()
{
    if (FHolding)
        QCoreApplication::instance()->removeEventFilter(this);
}

// A widget's font itself changed when it was set: only the widget's reaction waits, and it reads the
// font as it stands now.
void TFontChangesHeld::Release()
{
    if (!std::exchange(FHolding, false))
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    for (const QPointer<QObject>& Widget : std::exchange(FHeld, {}))
        if (Widget) {
            QEvent Changed(QEvent::FontChange);
            QCoreApplication::sendEvent(Widget, &Changed);
        }
}

bool TFontChangesHeld::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::FontChange || !Watched->isWidgetType())
        return false;
    if (std::find(FHeld.begin(), FHeld.end(), Watched) == FHeld.end())
        FHeld.emplace_back(Watched);
    return true;
}
