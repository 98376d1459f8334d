#pragma once
// A start allocates a few megabytes before its first frame: the widgets, the fonts and the
// window's backing image. Called first in main(), this grows the heap once, by enough for the
// start, instead of in many small steps, and keeps blocks below 32 MiB in the heap so that the
// backing image lands there too.
//
// The range is deliberately left to ordinary 4 KiB pages: in a virtual machine a fresh 2 MiB
// page is cleared whole on its first touch, and asking for them made a start about a fifth
// slower than the pages it saved.
void prepareStartHeap();
// Once the first frame is drawn: the heap gives its free top back to the system as it did
// before, so that what a large list frees does not stay with the program.
void settleStartHeap();
