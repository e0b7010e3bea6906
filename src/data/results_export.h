#pragma once

#include <QString>
#include <span>
#include <string>
#include <string_view>

#include "core/listing_address.h"
#include "data/data_module.h"

class QIODevice;

namespace marvolt {

enum class ExportFormat { Csv, Json };

// The columns of an export in their order: the CSV header and the JSON keys. Fixed English
// names, whatever the language, so scripts can rely on them.
std::span<const char* const> ResultsExportColumns();

// Writes found vehicles to a device one at a time, as they come, so an export of any size
// holds one vehicle at a time. Each vehicle is a card's rows (no picture): the gearbox, fuel
// and climatisation as the labels of the data module's lookup lists (its language) beside
// their raw codes, numbers plain, the date in ISO 8601 with its offset, the listing's link on
// the site of `siteBaseUrl`.
// CSV: RFC 4180 (CR LF line ends; a field with a comma, quote or line break quoted, its quotes
// doubled), UTF-8 after a byte-order mark, one header line. JSON: an array of objects, their
// keys in the columns' order.
// A failed write raises std::runtime_error with the device's reason.
class ResultsWriter {
  public:
    // Writes what comes before the first vehicle. `out` must be open for writing.
    ResultsWriter(QIODevice& out, ExportFormat format, const DataModule& labels,
                  const QString& siteBaseUrl);

    void Write(const ResultRow& row, const ResultTexts& texts);
    // Writes what comes after the last vehicle. Call it once, after the last Write.
    void Finish();

  private:
    void Put(std::string_view bytes);

    QIODevice& out_;
    const ExportFormat format_;
    const DataModule& labels_;
    const ListingAddresses links_;
    std::string record_;  // reused, so a row costs no new buffer
    bool first_ = true;
};

}  // namespace marvolt
