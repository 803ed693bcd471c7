#pragma once
// Inside the layer only: what screen readers and magnifiers learn of the controls, through Qt's
// accessibility and, on Linux, AT-SPI.

class QString;
class QWidget;

// From here on Qt asks the layer what its controls are; done once, after the toolkit has started, so that
// the layer is asked before Qt's own widget interfaces.
void InstallAccessibleControls();

// The control's name changed.
void AnnounceNameChange(QWidget* Widget);
// The control painted a picture: what it shows in words, and where its parts lie, may have changed.
void AnnouncePaint(QWidget* Widget);
// The spin box's text changed from Old to New, whatever changed it; it now reads as Value.
void AnnounceSpinTextChange(QWidget* Widget, const QString& Old, const QString& New, int Value);
