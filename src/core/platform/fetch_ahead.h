#pragma once
// Asking the processor early for texts a loop will soon reach. A batch's paths are each on a heap
// block of their own, so a loop over 100,000 of them waits on memory far more than it works;
// asked a few rows ahead, those waits overlap.
#include <QString>

#include <algorithm>

constexpr qsizetype kFetchAhead = 8;

// For reading the text: its first and its last characters (a path is read from both ends).
inline void fetchText(const QString& text)
{
    __builtin_prefetch(text.constData());
    __builtin_prefetch(text.constData() + std::max<qsizetype>(0, text.size() - 1));
}

// For copying the text or letting it go: its count of holders.
inline void fetchTextHolders(const QString& text)
{
    // d_ptr() only reads the block's address, but is not offered on a const text.
    __builtin_prefetch(const_cast<QString::DataPointer&>(text.data_ptr()).d_ptr(), 1);
}
