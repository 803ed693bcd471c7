#pragma once
// Inside the layer only: the fonts of a form's controls reach their text once, when the form is built.

#include <QObject>
#include <QPointer>
#include <vector>

// A form's definition sets a control's font more than once on the way (the form's font as its parent's,
// then its own), and a line edit lays out its text again at each change, loading that face at that size
// for text nobody sees. Until Release, the widgets are not told that their fonts changed; then each
// widget that was not told is told once, of its font as it is by then.
class TFontChangesHeld : public QObject
{
public:
    TFontChangesHeld();
    ~TFontChangesHeld() override;

    void Release();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    std::vector<QPointer<QObject>> FHeld;
    bool FHolding = true;
};
