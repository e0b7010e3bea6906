#include "data/results_export.h"

#include <QFileDevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <array>
#include <stdexcept>

#include "core/listing_address.h"
#include "data/code_labels.h"

namespace marvolt {

namespace {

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

QByteArray CsvField(const QString& text) {
    QByteArray field = text.toUtf8();
    if (field.contains(',') || field.contains('"') || field.contains('\n') ||
        field.contains('\r')) {
        field.replace('"', "\"\"");
        field.prepend('"');
        field.append('"');
    }
    return field;
}

}  // namespace

std::span<const char* const> ResultsExportColumns() {
    return kColumns;
}

ResultsWriter::ResultsWriter(QIODevice& out, ExportFormat format, const DataModule& labels,
                             QString siteBaseUrl)
    : out_(out), format_(format), labels_(labels), siteBaseUrl_(std::move(siteBaseUrl)) {
    if (format_ == ExportFormat::Csv) {
        // The byte-order mark tells spreadsheet programs that the text is UTF-8.
        QByteArray header("\xEF\xBB\xBF");
        for (const char* column : kColumns) {
            header += (column == kColumns.front() ? "" : ",") + QByteArray(column);
        }
        Put(header + "\r\n");
    } else {
        Put("[");
    }
}

void ResultsWriter::Write(const ResultRow& row, const ResultTexts& texts) {
    // In the order of kColumns.
    const QJsonValue values[] = {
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
        ListingAddress(siteBaseUrl_, row.id),
    };
    static_assert(std::size(values) == kColumns.size());
    QByteArray record;
    if (format_ == ExportFormat::Csv) {
        for (std::size_t column = 0; column < kColumns.size(); ++column) {
            if (column > 0) {
                record += ',';
            }
            const QJsonValue& value = values[column];
            // Whole numbers as they are: no grouping, no decimals.
            record += value.isString() ? CsvField(value.toString())
                                       : QByteArray::number(value.toInteger());
        }
        record += "\r\n";
    } else {
        QJsonObject object;
        for (std::size_t column = 0; column < kColumns.size(); ++column) {
            object.insert(QLatin1String(kColumns[column]), values[column]);
        }
        record = (first_ ? "\n" : ",\n") + QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    first_ = false;
    Put(record);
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

void ResultsWriter::Put(const QByteArray& bytes) {
    if (out_.write(bytes) != bytes.size()) {
        throw std::runtime_error("The export cannot be written: " +
                                 out_.errorString().toStdString());
    }
}

}  // namespace marvolt
