#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "data/data_module.h"

namespace marvolt {

// The texts a result card shows for its values, in the given locale's number and date forms.
QString PriceText(int price, const QLocale& locale = {});      // "12,500 EUR"
QString MileageText(int mileage, const QLocale& locale = {});  // "87,000 km"
QString CapacityText(int engineCapacity);                      // "1998 cm3"
QString PowerText(int power);                                  // "110 kW"
QString DoorsText(int doors);                                  // "2/3", "4/5", "6/7" or empty
QString DateText(const QDateTime& moment, const QLocale& locale = {});
// The name of a code in a lookup list; empty for a code the list does not hold.
QString LookupName(const LookupList& list, int code);

// The address of a listing's detail page: always plain HTTP, on the site's host and port.
QString ListingAddress(const QString& siteBaseUrl, int listingId);

}  // namespace marvolt
