/*
 * Works on the answer options of a question: tells whether any has an image, and makes renumbered
 * copies with the options in random order.
 */
#include "screens/courses/paper/question_data.h"

#include "screens/courses/paper/paper_random.h"

#include <algorithm>

bool QuestionData::hasAnyVariantImage() const
{
    return std::any_of(variantImages.begin(), variantImages.end(),
                       [](const std::optional<QByteArray> &image) { return image.has_value(); });
}

QuestionData QuestionData::shuffledCopy(int newNumber, RandomSource &random) const
{
    // order[i] is the old index of the option now at place i. With order 2, 0, 1 and a correct
    // index of 0, the copy's correct index is 1.
    const int count = int(variants.size());
    QList<int> order;
    for (int i = 0; i < count; ++i)
        order.append(i);
    shuffleUniformly(order, random);

    QuestionData copy = *this;
    copy.number = newNumber;
    copy.variants.clear();
    copy.variantImages.clear();
    copy.variantImageAspects.clear();
    copy.variantImageWidthsMm.clear();
    copy.correctIndex = -1;
    copy.correctIndexes.clear();
    for (int i = 0; i < count; ++i) {
        const int from = order[i];
        copy.variants.append(variants[from]);
        // value() fills in a default where an image list is shorter than the options, so the
        // copy's lists all have equal length.
        copy.variantImages.append(variantImages.value(from));
        copy.variantImageAspects.append(variantImageAspects.value(from, 1.0));
        copy.variantImageWidthsMm.append(variantImageWidthsMm.value(from));
        if (from == correctIndex)
            copy.correctIndex = i;
        if (correctIndexes.count(from))
            copy.correctIndexes.insert(i);
    }
    return copy;
}
