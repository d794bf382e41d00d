#pragma once

#include <QByteArray>
#include <QString>

// A structural check of a binary property list before it is parsed: the
// parser follows references by recursion without limits, so a crafted file
// could nest deep enough to overflow the stack, or share containers so that
// parsing multiplies them without end. This walks the object table without
// recursion and accepts only files whose references stay inside the data,
// whose containers never hold themselves, nest no deeper than maxDepth and
// expand to a tree not much larger than the file.
class BinaryPlistCheck
{
public:
    static bool isSafe(const QByteArray &data, int maxDepth, QString *problem = nullptr);
};
