#pragma once
// Inside the layer only: what starting and ending the toolkit needs on one windowing system and not on
// another. Each system has its file of these.

// Called once the toolkit is up: the characters the program hands the windowing system arrive as written.
void KeepCharactersUtf8();

// Called once the forms are gone: where closing the toolkit's connection to the windowing system can hang,
// the program ends here, with the toolkit up; elsewhere it returns, and the toolkit closes as usual.
void EndNowWhereClosingTheToolkitCanHang();
