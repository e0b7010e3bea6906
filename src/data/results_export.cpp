/*
 * Turns found vehicles into CSV or JSON text on a QIODevice as they arrive. The constructor writes
 * the header line or the opening bracket. Each Write builds one complete record in the reused
 * record_ buffer from the row, its texts and the data module's labels. Finish closes the JSON
 * array and flushes a file. Every byte passes through Put, so any short write ends the export with
 * std::runtime_error.
 */
#include "data/results_export.h"

#include <QFileDevice>
#include <array>
#include <stdexcept>
#include <variant>

#include "core/json_text.h"
#include "data/code_labels.h"

namespace marvolt {

namespace {

// This order must match the order of the cells that Write builds; the static_assert there checks
// only that the two counts are equal.
constexpr std::array<const char*, 19> kColumns = {
    "price",
    "mileage",
    "headline",
    "seller_text",
    "dealer",
    "gearbox",
    "gearbox_code",
    "fuel",
    "fuel_code",
    "capacity",
    "power",
    "features",
    "first_registration",
    "construction_year",
    "climatisation",
    "climatisation_code",
    "doors",
    "date",
    "link",
};

// A field stays bare unless it holds a comma, quote, CR or LF; then it is wrapped in quotes and
// each quote is doubled, so 12" rims becomes "12"" rims" and 5,5 becomes "5,5".
void AppendCsvField(std::string& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view field(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

// One value of a row: a whole number, or a text.
using Cell = std::variant<int, QString>;

}  // namespace

std::span<const char* const> ResultsExportColumns() {
    return kColumns;
}

ResultsWriter::ResultsWriter(QIODevice& out, ExportFormat format, const DataModule& labels,
                             const QString& siteBaseUrl)
    : out_(out), format_(format), labels_(labels), links_(siteBaseUrl) {
    if (format_ == ExportFormat::Csv) {
        // The byte-order mark tells spreadsheet programs that the text is UTF-8.
        std::string header = "\xEF\xBB\xBF";
        for (const char* column : kColumns) {
            // The column name is compared with kColumns.front() by pointer, so only the first name
            // goes without a leading comma.
            header += (column == kColumns.front() ? "" : ",");
            header += column;
        }
        Put(header + "\r\n");
    } else {
        Put("[");
    }
}

void ResultsWriter::Write(const ResultRow& row, const ResultTexts& texts) {
    // In the order of kColumns.
    const Cell cells[] = {
        row.price,
        row.mileage,
        row.carDescription,
        texts.description,
        texts.dealer,
        LookupName(labels_.TransmissionList(), row.transmission),
        row.transmission,
        LookupName(labels_.FuelList(), row.fuel),
        row.fuel,
        row.engineCapacity,
        row.power,
        texts.features,
        row.firstRegistration,
        row.constructionYear,
        LookupName(labels_.ClimatisationList(), row.climatisation),
        row.climatisation,
        DoorsText(row.doors),
        row.dateAdded.toString(Qt::ISODate),
        links_.Of(row.id),
    };
    static_assert(std::size(cells) == kColumns.size());
    const bool csv = format_ == ExportFormat::Csv;
    record_.clear();
    if (!csv) {
        // The first object starts with "\n{" and later ones with ",\n{", so two rows give
        // "[\n{...},\n{...}" and Finish adds "\n]\n". With no rows the output is "[\n]\n", an
        // empty array.
        record_ += first_ ? "\n{" : ",\n{";
    }
    for (std::size_t column = 0; column < kColumns.size(); ++column) {
        if (column > 0) {
            record_ += ',';
        }
        if (!csv) {
            AppendJsonString(record_, kColumns[column]);
            record_ += ':';
        }
        if (const int* number = std::get_if<int>(&cells[column])) {
            // Whole numbers as they are: no grouping, no decimals.
            record_ += std::to_string(*number);
        } else if (csv) {
            AppendCsvField(record_, std::get<QString>(cells[column]));
        } else {
            const QByteArray utf8 = std::get<QString>(cells[column]).toUtf8();
            AppendJsonString(
                record_, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        }
    }
    record_ += csv ? "\r\n" : "}";
    first_ = false;
    Put(record_);
}

void ResultsWriter::Finish() {
    if (format_ == ExportFormat::Json) {
        Put("\n]\n");
    }
    // A full disk shows only when the buffer goes out.
    if (auto* file = qobject_cast<QFileDevice*>(&out_); file != nullptr && !file->flush()) {
        throw std::runtime_error("The export cannot be written: " +
                                 file->errorString().toStdString());
    }
}

void ResultsWriter::Put(std::string_view bytes) {
    const auto size = static_cast<qint64>(bytes.size());
    // A write that returns fewer bytes than asked, or -1, counts as a failure.
    if (out_.write(bytes.data(), size) != size) {
        throw std::runtime_error("The export cannot be written: " +
                                 out_.errorString().toStdString());
    }
}

}  // namespace marvolt
