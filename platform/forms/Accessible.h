#pragma once
// Inside the layer only: what screen readers and magnifiers learn of the controls, through Qt's
// accessibility and, on Linux, AT-SPI.

// From here on Qt asks the layer what its controls are, and the controls' changes are told through it.
// Done once by whoever starts the application, after the toolkit has started, so that the layer is asked
// before Qt's own widget interfaces.
void InstallAccessibleControls();
