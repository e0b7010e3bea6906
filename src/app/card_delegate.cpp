/*
 * Paints each search result as a fixed-width card of labelled rows and gives the view the geometry
 * to match. SetFont computes the layout once per font: a bold caption column as wide as the widest
 * caption, and rows_, one entry per CardField in enum order with its top and height. sizeHint,
 * FieldAt, ValueRect and the memo helpers all read that layout, so SetFont must run before them;
 * the constructor does this. paint draws each row from the model's ResultRow and, where the
 * CardSource has them, its details (picture and memo texts), scrolling each memo by the line
 * offset the source keeps for it.
 */
#include "app/card_delegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "app/card_text.h"
#include "app/results_model.h"
#include "core/listing_address.h"
#include "data/code_labels.h"

namespace marvolt {

namespace {

const QColor kCard(0xd5, 0xe4, 0xf2);
const QColor kLines(0x65, 0x93, 0xcf);
const QColor kCategory(0xb5, 0xd5, 0xff);
const QColor kSelected(0xfb, 0xc8, 0x4f);
const QColor kPriceCell(0xff, 0xcc, 0xcc);
const QColor kMileageCell(0xcc, 0xf5, 0xcc);
const QColor kLink(0x1a, 0x4f, 0xb0);

// Padding inside each cell, and the width kept free at a memo's right edge for its scroll bar.
constexpr int kPadding = 3;
constexpr int kScrollBarWidth = 6;
// 4:3, the shape of the site's pictures, across the card's inner width.
constexpr int kPictureHeight = (CardDelegate::kCardWidth - 2 * CardDelegate::kBorder) * 3 / 4;

// Decides how a row is sized and painted: a shaded header across the card, a one-line value, a
// scrolling memo or the picture.
enum class Kind { Value, Category, Memo, Picture };

// Any field not listed here is a Value row.
Kind KindOf(CardField field) {
    switch (field) {
        case CardField::DescriptionCategory:
        case CardField::EngineCategory:
        case CardField::ExtraCategory:
        case CardField::PictureCategory:
            return Kind::Category;
        case CardField::SellerInformation:
        case CardField::Dealer:
        case CardField::Features:
            return Kind::Memo;
        case CardField::Picture:
            return Kind::Picture;
        default:
            return Kind::Value;
    }
}

// SetFont loops from 0 to this, and ValueRect indexes rows_ by a field's integer value, so fields
// must run contiguously from zero with Picture last.
constexpr CardField kLastField = CardField::Picture;

}  // namespace

CardDelegate::CardDelegate(const DataModule& data, QString siteBaseUrl, const CardSource& source,
                           QObject* parent)
    : QStyledItemDelegate(parent),
      data_(data),
      siteBaseUrl_(std::move(siteBaseUrl)),
      source_(source) {
    SetFont(QFont());
}

void CardDelegate::SetFont(const QFont& font) {
    font_ = font;
    bold_ = font;
    bold_.setBold(true);
    const QFontMetrics metrics(font_);
    const QFontMetrics boldMetrics(bold_);
    lineHeight_ = metrics.height();
    captionWidth_ = 0;
    // Category captions span the whole line, so they do not widen the caption column; Picture's
    // empty caption adds nothing.
    for (int f = 0; f <= static_cast<int>(kLastField); ++f) {
        const auto field = static_cast<CardField>(f);
        if (KindOf(field) != Kind::Category) {
            captionWidth_ = std::max(captionWidth_, boldMetrics.horizontalAdvance(Caption(field)));
        }
    }
    // Padding on both sides, capped at half the inner width so values keep at least half: a
    // 200-pixel caption in a card 300 pixels wide inside would get 150.
    captionWidth_ = std::min(captionWidth_ + 2 * kPadding, (kCardWidth - 2 * kBorder) / 2);

    rows_.clear();
    int top = kBorder;
    for (int f = 0; f <= static_cast<int>(kLastField); ++f) {
        const auto field = static_cast<CardField>(f);
        // One line plus padding by default; memos get kMemoLines lines, the headline two, the
        // picture its fixed 4:3 height.
        int height = lineHeight_ + 2 * kPadding;
        if (KindOf(field) == Kind::Memo) {
            height = kMemoLines * lineHeight_ + 2 * kPadding;
        } else if (field == CardField::Car) {
            height = 2 * lineHeight_ + 2 * kPadding;  // a headline often takes two lines
        } else if (field == CardField::Picture) {
            height = kPictureHeight;
        }
        rows_.push_back({field, top, height});
        top += height + 1;  // the separator below each row
    }
    // The last row's separator is dropped and the bottom border added: two 20-pixel rows with a
    // 2-pixel border have tops 2 and 23, top ends at 44 and the card is 45 high.
    height_ = top - 1 + kBorder;
}

bool CardDelegate::IsMemo(CardField field) {
    return KindOf(field) == Kind::Memo;
}

// Any memo other than Dealer and Features, so SellerInformation, shows the description.
const QString& CardDelegate::MemoText(const ResultTexts& texts, CardField memo) {
    switch (memo) {
        case CardField::Dealer:
            return texts.dealer;
        case CardField::Features:
            return texts.features;
        default:
            return texts.description;
    }
}

QString CardDelegate::Caption(CardField field) {
    switch (field) {
        case CardField::Price:
            return tr("Price");
        case CardField::Mileage:
            return tr("Mileage");
        case CardField::DescriptionCategory:
            return tr("Description");
        case CardField::Car:
            return tr("Car");
        case CardField::SellerInformation:
            return tr("Seller informations");
        case CardField::Dealer:
            return tr("Dealer");
        case CardField::EngineCategory:
            return tr("Engine");
        case CardField::Gearbox:
            return tr("Gearbox");
        case CardField::Fuel:
            return tr("Fuel");
        case CardField::Capacity:
            return tr("Capacity");
        case CardField::Power:
            return tr("Power");
        case CardField::ExtraCategory:
            return tr("Extra informations");
        case CardField::Features:
            return tr("Features");
        case CardField::FirstRegistration:
            return tr("First registration");
        case CardField::ConstructionYear:
            return tr("Construction year");
        case CardField::Climatisation:
            return tr("Climatisation");
        case CardField::Doors:
            return tr("Doors");
        case CardField::Date:
            return tr("Date");
        case CardField::Link:
            return tr("Link");
        case CardField::PictureCategory:
            return tr("Picture");
        case CardField::Picture:
            break;
    }
    return {};
}

// Category, memo and picture fields give an empty text; paint draws them by other means.
QString CardDelegate::ValueText(CardField field, const ResultRow& row) const {
    switch (field) {
        case CardField::Price:
            return PriceText(row.price);
        case CardField::Mileage:
            return MileageText(row.mileage);
        case CardField::Car:
            return row.carDescription;
        case CardField::Gearbox:
            return LookupName(data_.TransmissionList(), row.transmission);
        case CardField::Fuel:
            return LookupName(data_.FuelList(), row.fuel);
        case CardField::Capacity:
            return CapacityText(row.engineCapacity);
        case CardField::Power:
            return PowerText(row.power);
        case CardField::FirstRegistration:
            return row.firstRegistration;
        case CardField::ConstructionYear:
            return QString::number(row.constructionYear);
        case CardField::Climatisation:
            return LookupName(data_.ClimatisationList(), row.climatisation);
        case CardField::Doors:
            return DoorsText(row.doors);
        case CardField::Date:
            return DateText(row.dateAdded);
        case CardField::Link:
            return ListingAddress(siteBaseUrl_, row.id);
        default:
            return {};
    }
}

// Every card has the same size, whatever its content.
QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kCardWidth, height_};
}

QSize CardDelegate::PictureSize() const {
    return {kCardWidth - 2 * kBorder, kPictureHeight};
}

// The point is in card coordinates; points on the border or on the one-pixel separators between
// rows give nothing.
std::optional<CardField> CardDelegate::FieldAt(QPoint point) const {
    if (point.x() < kBorder || point.x() >= kCardWidth - kBorder) {
        return std::nullopt;
    }
    for (const Row& row : rows_) {
        if (point.y() >= row.top && point.y() < row.top + row.height) {
            return row.field;
        }
    }
    return std::nullopt;
}

QRect CardDelegate::ValueRect(CardField field) const {
    const Row& row = rows_[static_cast<std::size_t>(field)];
    const Kind kind = KindOf(field);
    const int left =
        kind == Kind::Picture || kind == Kind::Category ? kBorder : kBorder + captionWidth_ + 1;
    return {left, row.top, kCardWidth - kBorder - left, row.height};
}

int CardDelegate::MemoLineCount(const QString& text) const {
    if (text.isEmpty()) {
        return 0;
    }
    // All memo rows share the value column, so Features' cell, less padding and the scroll bar,
    // gives the wrap width PaintMemo also uses.
    const QRect cell =
        ValueRect(CardField::Features).adjusted(kPadding, 0, -kPadding - kScrollBarWidth - 1, 0);
    const QRect bounds = QFontMetrics(font_).boundingRect(QRect(0, 0, cell.width(), 1 << 20),
                                                          Qt::TextWordWrap, text);
    // The text is measured in an unbounded box and rounded up to whole lines: a 50-pixel height
    // with 16-pixel lines gives 4.
    return (bounds.height() + lineHeight_ - 1) / lineHeight_;
}

void CardDelegate::PaintMemo(QPainter& painter, const QRect& cell, const QString& text,
                             int firstLine) const {
    const int lines = MemoLineCount(text);
    const QRect textArea =
        cell.adjusted(kPadding, kPadding, -kPadding - kScrollBarWidth - 1, -kPadding);
    painter.save();
    painter.setClipRect(textArea);
    // Scrolling is only an offset: the text is drawn firstLine lines higher and clipped to the
    // text area.
    painter.drawText(textArea.adjusted(0, -firstLine * lineHeight_, 0, 1 << 20), Qt::TextWordWrap,
                     text);
    painter.restore();
    if (lines > kMemoLines) {
        // A scroll bar of its own, as the wheel over the memo moves it.
        const QRect track(cell.right() - kScrollBarWidth - 1, cell.top() + 2, kScrollBarWidth,
                          cell.height() - 4);
        // The handle shows the visible share, at least 8 pixels, and moves over the travel in
        // proportion to firstLine; for example, a 60-pixel track with lines three times kMemoLines
        // gives a 20-pixel handle and 40 pixels of travel. The division is sound because lines
        // exceeds kMemoLines here.
        const int handleHeight = std::max(8, track.height() * kMemoLines / lines);
        const int travel = track.height() - handleHeight;
        const int handleTop = track.top() + travel * firstLine / (lines - kMemoLines);
        painter.fillRect(track, QColor(0xee, 0xf3, 0xf9));
        painter.fillRect(QRect(track.left(), handleTop, track.width(), handleHeight), kLines);
    }
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    // Indexes from any other model draw nothing.
    const auto* model = qobject_cast<const ResultsModel*>(index.model());
    if (model == nullptr) {
        return;
    }
    const ResultRow& row = model->Row(index.row());
    // Details may be absent, and then the picture and memos stay blank.
    const CardDetails* details = source_.Details(row.idResults);
    const bool selected = option.state & QStyle::State_Selected;
    const QRect card(option.rect.topLeft(), QSize(kCardWidth, height_));

    painter->save();
    // rows_ holds card-relative tops, so the painter is moved to the card's corner; the card keeps
    // its fixed size whatever option.rect is.
    painter->translate(card.topLeft());
    painter->fillRect(QRect(0, 0, kCardWidth, height_), selected ? kSelected : kCard);
    // The selected card's values are bold and black, as its captions are.
    const QFont& valueFont = selected ? bold_ : font_;
    for (const Row& cardRow : rows_) {
        const CardField field = cardRow.field;
        const Kind kind = KindOf(field);
        const QRect line(kBorder, cardRow.top, kCardWidth - 2 * kBorder, cardRow.height);
        const QRect value = ValueRect(field);
        painter->setPen(kLines);
        // The separator goes in the pixel SetFont leaves below each row.
        painter->drawLine(line.left(), line.bottom() + 1, line.right(), line.bottom() + 1);
        if (kind == Kind::Category) {
            painter->fillRect(line, kCategory);
            painter->setPen(Qt::black);
            painter->setFont(bold_);
            painter->drawText(line.adjusted(kPadding, 0, -kPadding, 0),
                              Qt::AlignVCenter | Qt::AlignLeft, Caption(field));
            continue;
        }
        if (kind == Kind::Picture) {
            if (details != nullptr && !details->picture.isNull()) {
                painter->drawImage(value, details->picture);
            }
            continue;
        }
        // Price and mileage are tinted only when the card is not selected, so the selection colour
        // shows.
        if (!selected && field == CardField::Price) {
            painter->fillRect(value, kPriceCell);
        } else if (!selected && field == CardField::Mileage) {
            painter->fillRect(value, kMileageCell);
        }
        painter->setPen(kLines);
        painter->drawLine(value.left() - 1, line.top(), value.left() - 1, line.bottom());
        painter->setPen(Qt::black);
        painter->setFont(bold_);
        painter->drawText(QRect(kBorder + kPadding, line.top() + kPadding,
                                captionWidth_ - 2 * kPadding, lineHeight_),
                          Qt::AlignLeft | Qt::AlignVCenter, Caption(field));
        painter->setFont(valueFont);
        if (kind == Kind::Memo) {
            if (details != nullptr) {
                PaintMemo(*painter, value, MemoText(details->texts, field),
                          source_.MemoScroll(row.idResults, field));
            }
            continue;
        }
        const QRect text = value.adjusted(kPadding, kPadding, -kPadding, -kPadding);
        if (field == CardField::Link) {
            QFont link = valueFont;
            link.setUnderline(true);
            painter->setFont(link);
            painter->setPen(selected ? Qt::black : kLink);
        }
        // The headline wraps within its two-line row; every other value stays on one line, elided
        // with an ellipsis.
        if (field == CardField::Car) {
            painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                              ValueText(field, row));
        } else {
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(ValueText(field, row),
                                                                Qt::ElideRight, text.width()));
        }
    }
    // A pen kBorder wide, centred at kBorder/2, exactly fills the outer kBorder pixels.
    painter->setPen(QPen(kLines, kBorder));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(
        QRectF(kBorder / 2.0, kBorder / 2.0, kCardWidth - kBorder, height_ - kBorder));
    painter->restore();
}

}  // namespace marvolt
