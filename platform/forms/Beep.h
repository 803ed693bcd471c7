#pragma once
// The platform's warning sound, for input a control refuses.

void Beep();
