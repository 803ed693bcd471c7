#pragma once
// Inside the layer only: another font as the toolkit's default, for as long as this lives.

#include <QFont>

// Qt's line edit lays out its empty text as it is made, in the default font, before it takes its
// parent's: made while this lives, it opens the face given here instead. Nothing is told of the change,
// neither when it comes nor when it goes: the widgets made meanwhile are to take their fonts again
// afterwards (setFont(QFont())), and only the thread that runs the windows may make fonts meanwhile.
class TDefaultFontInPlace
{
public:
    explicit TDefaultFontInPlace(const QFont& Font);
    ~TDefaultFontInPlace();

    TDefaultFontInPlace(const TDefaultFontInPlace&) = delete;
    TDefaultFontInPlace& operator=(const TDefaultFontInPlace&) = delete;

private:
    QFont FFont;
    QFont* FDefault = nullptr;
};
