/*
 * Decodes the UTF-8 source text unchanged; this is the default Translator.
 */
#include "core/translator.h"

namespace marvolt {

QString EnglishText(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace marvolt
