/*
 * Formats card values. Price, mileage and date go through the locale, so their digit grouping and
 * date form follow it. Capacity and power use plain numbers, so 1998 gets no group separator.
 */
#include "app/card_text.h"

namespace marvolt {

QString PriceText(int price, const QLocale& locale) {
    return locale.toString(price) + QStringLiteral(" EUR");
}

QString MileageText(int mileage, const QLocale& locale) {
    return locale.toString(mileage) + QStringLiteral(" km");
}

QString CapacityText(int engineCapacity) {
    return QString::number(engineCapacity) + QStringLiteral(" cm3");
}

QString PowerText(int power) {
    return QString::number(power) + QStringLiteral(" kW");
}

QString DateText(const QDateTime& moment, const QLocale& locale) {
    return locale.toString(moment.toLocalTime(), QLocale::ShortFormat);
}

}  // namespace marvolt
