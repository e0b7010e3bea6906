#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace marvolt {

// The texts a result card shows for its values, in the given locale's number and date forms.
// The coded columns' names are in data/code_labels.h, the link in core/listing_address.h.
QString PriceText(int price, const QLocale& locale = {});      // "12,500 EUR"
QString MileageText(int mileage, const QLocale& locale = {});  // "87,000 km"
QString CapacityText(int engineCapacity);                      // "1998 cm3"
QString PowerText(int power);                                  // "110 kW"
QString DateText(const QDateTime& moment, const QLocale& locale = {});

}  // namespace marvolt
