/*
 * Shows the model's rows as cards painted by CardDelegate, which is handed this view as its source
 * of each card's details and memo scroll. A ResultsSource reads lists and details on another
 * thread. ShowRows swaps in a list while keeping or restoring the current card and scroll place,
 * and the detailsLoaded handler fills a cache limited by cost. Mouse handling hit-tests card
 * fields to open links, set the cursor and scroll long texts per card. SaveLayout and
 * RestoreLayout store the sort, scroll and current card as a versioned stream.
 */
#include "app/results_view.h"

#include <QDataStream>
#include <QDesktopServices>
#include <QIODevice>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>

#include "app/results_source.h"

namespace marvolt {

namespace {

// Enough decoded cards for many screens, far below the memory of the whole list.
constexpr int kCacheKilobytes = 96 * 1024;
constexpr quint32 kLayoutMagic = 0x4d56'5256;  // "MVRV"
// RestoreLayout refuses a layout written with any other version.
constexpr quint8 kLayoutVersion = 1;
// Lines a long text moves per wheel notch of 120 units.
constexpr int kWheelLines = 3;

// Maps a long-text field to its index in a card's three-slot memoScroll_ array; any other field
// maps to slot 0.
int MemoSlot(CardField memo) {
    switch (memo) {
        case CardField::Dealer:
            return 1;
        case CardField::Features:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

ResultsView::ResultsView(const DataModule& data, QString siteBaseUrl, QWidget* parent)
    : QListView(parent),
      model_(new ResultsModel(this)),
      delegate_(new CardDelegate(data, std::move(siteBaseUrl), *this, this)),
      details_(kCacheKilobytes) {
    setObjectName(QStringLiteral("tvResults"));
    QFont font(QStringLiteral("Tahoma"), 8);
    setFont(font);
    delegate_->SetFont(font);
    // The worker opens the same database file by name over its own connection and decodes pictures
    // at the size the delegate paints them.
    source_ =
        std::make_unique<ResultsSource>(data.Database().databaseName(), delegate_->PictureSize());
    setModel(model_);
    setItemDelegate(delegate_);
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // With equal card sizes the view need not ask every row for its size, which matters for very
    // long lists.
    setUniformItemSizes(true);
    setSpacing(3);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    connect(source_.get(), &ResultsSource::loaded, this, &ResultsView::ShowRows);
    connect(source_.get(), &ResultsSource::detailsLoaded, this,
            [this](int idResults, std::shared_ptr<const CardDetails> card) {
                // Cleared so that a later miss, for instance after the cache evicts this card,
                // requests the card again.
                requested_.remove(idResults);
                // Cost in kilobytes, with texts counted at two bytes per character: a 120,000-byte
                // picture plus 1,000 characters of text gives 122,000 / 1024 = 119, plus 1 = 120.
                // The added 1 keeps every entry's cost above zero.
                const qsizetype kilobytes =
                    (card->picture.sizeInBytes() +
                     2 * (card->texts.description.size() + card->texts.dealer.size() +
                          card->texts.features.size())) /
                        1024 +
                    1;
                // QCache owns the new pointer and deletes it when it evicts the entry.
                details_.insert(idResults, new std::shared_ptr<const CardDetails>(std::move(card)),
                                kilobytes);
                viewport()->update();
                Q_EMIT detailsArrived(idResults);
            });
    connect(source_.get(), &ResultsSource::failed, this, [this](const QString& message) {
        error_ = message;
        // Forgetting every pending request lets cards ask again the next time they are painted.
        requested_.clear();
        viewport()->update();
    });
}

ResultsView::~ResultsView() = default;

void ResultsView::Load(int idSchedule, bool selectLast) {
    // Or-ed so that a plain reload issued before the list arrives does not cancel an earlier
    // selectLast; only ShowRows clears the flag.
    selectLastPending_ = selectLastPending_ || selectLast;
    source_->Load(idSchedule);
}

void ResultsView::ShowRows(ResultRows rows) {
    error_.clear();
    // A layout restored earlier names the card to select; otherwise the card that was current
    // before the reload stays current if it is still loaded.
    const std::optional<int> current =
        pendingPlace_ ? std::optional<int>(pendingPlace_->currentResult) : CurrentResult();
    // The model reset moves the scroll bars, so their values are read first.
    const int horizontal = horizontalScrollBar()->value();
    const int vertical = verticalScrollBar()->value();
    model_->SetRows(std::move(rows));
    if (selectLastPending_) {
        SelectRow(model_->NewestRow());
    } else if (current) {
        SelectRow(model_->ViewRowOf(*current));
    }
    // As in a grid, some card is always the current one while there are cards.
    if (!currentIndex().isValid() && model_->rowCount() > 0) {
        setCurrentIndex(model_->index(0));
    }
    // A reload keeps the place the user was looking at, unless the newest card is to show.
    executeDelayedItemsLayout();
    if (pendingPlace_) {
        horizontalScrollBar()->setValue(pendingPlace_->horizontal);
        verticalScrollBar()->setValue(pendingPlace_->vertical);
    } else if (!selectLastPending_) {
        horizontalScrollBar()->setValue(horizontal);
        verticalScrollBar()->setValue(vertical);
    }
    // Both one-shot requests are spent by this list, whether or not their card was found.
    selectLastPending_ = false;
    pendingPlace_.reset();
    Q_EMIT reloaded();
}

// A negative row comes from ViewRowOf or NewestRow when the result is not loaded, and it changes
// nothing.
void ResultsView::SelectRow(int viewRow) {
    if (viewRow < 0) {
        return;
    }
    const QModelIndex index = model_->index(viewRow);
    setCurrentIndex(index);
    scrollTo(index);
}

void ResultsView::SetSort(CardSort sort) {
    model_->SetSort(sort);
    // Brings the current card back into sight after the new order has moved it.
    if (currentIndex().isValid()) {
        scrollTo(currentIndex());
    }
}

std::optional<int> ResultsView::CurrentResult() const {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) {
        return std::nullopt;
    }
    return model_->Row(index.row()).idResults;
}

const CardDetails* ResultsView::Details(int idResults) const {
    // object returns null when the card is not cached, including after eviction.
    if (const auto* card = details_.object(idResults)) {
        return card->get();
    }
    // requested_ stops a card that is painted many times from sending the same request until its
    // answer or a failure clears the entry.
    if (!requested_.contains(idResults)) {
        requested_.insert(idResults);
        source_->RequestDetails(idResults);
    }
    return nullptr;
}

int ResultsView::MemoScroll(int idResults, CardField memo) const {
    const auto scroll = memoScroll_.constFind(idResults);
    // A card that was never scrolled has no entry and reads 0, its first line.
    return scroll == memoScroll_.constEnd() ? 0 : (*scroll)[MemoSlot(memo)];
}

std::optional<ResultsView::Hit> ResultsView::HitAt(QPoint point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) {
        return std::nullopt;
    }
    // The delegate works in card coordinates, so the point is made relative to the card's top-left
    // corner.
    const std::optional<CardField> field = delegate_->FieldAt(point - visualRect(index).topLeft());
    if (!field) {
        return std::nullopt;
    }
    return Hit{index, *field};
}

void ResultsView::mouseReleaseEvent(QMouseEvent* event) {
    // The base class runs first, so selection and the current card change as usual before the link
    // opens.
    QListView::mouseReleaseEvent(event);
    const std::optional<Hit> hit = HitAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && hit && hit->field == CardField::Link) {
        // What the system does with the address is its own affair, as for any link.
        QDesktopServices::openUrl(
            QUrl(delegate_->ValueText(CardField::Link, model_->Row(hit->index.row()))));
    }
}

void ResultsView::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    const std::optional<Hit> hit = HitAt(event->position().toPoint());
    viewport()->setCursor(hit && hit->field == CardField::Link ? Qt::PointingHandCursor
                                                               : Qt::ArrowCursor);
}

void ResultsView::wheelEvent(QWheelEvent* event) {
    const std::optional<Hit> hit = HitAt(event->position().toPoint());
    if (hit && CardDelegate::IsMemo(hit->field)) {
        const int idResults = model_->Row(hit->index.row()).idResults;
        const CardDetails* card = Details(idResults);
        // lines stays 0 while the details are still loading, so the wheel then scrolls the list
        // instead.
        const int lines =
            card ? delegate_->MemoLineCount(CardDelegate::MemoText(card->texts, hit->field)) : 0;
        if (lines > CardDelegate::kMemoLines) {
            int& first = memoScroll_[idResults][MemoSlot(hit->field)];
            // One notch of 120 gives 3 lines; integer division makes any delta below 120 give 0.
            const int steps = event->angleDelta().y() / 120 * kWheelLines;
            // Keeps first between 0 and lines - kMemoLines, so the last visible line never passes
            // the text's end; a wheel turned up (positive y) lowers first.
            first = std::clamp(first - steps, 0, lines - CardDelegate::kMemoLines);
            viewport()->update(visualRect(hit->index));
            event->accept();
            return;
        }
    }
    QListView::wheelEvent(event);
}

void ResultsView::paintEvent(QPaintEvent* event) {
    // An empty list paints a waiting text, plus the last read error, instead of the cards.
    if (model_->rowCount() > 0) {
        QListView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    QString text = tr("<No cars found yet, please wait while search engine find a car>");
    if (!error_.isEmpty()) {
        text += QStringLiteral("\n\n") + error_;
    }
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                     text);
}

void ResultsView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The captions' width decides the layout of every card.
        delegate_->SetFont(font());
        scheduleDelayedItemsLayout();
        viewport()->update();
    }
    QListView::changeEvent(event);
}

void ResultsView::updateGeometries() {
    QListView::updateGeometries();
    // The wrapping flow gives no vertical range to a card taller than the view, which would
    // leave a card's foot (its link and picture) out of reach in a small window.
    const int overflow =
        delegate_->sizeHint({}, {}).height() + 2 * spacing() - viewport()->height();
    if (model_->rowCount() > 0 && overflow > verticalScrollBar()->maximum()) {
        verticalScrollBar()->setRange(0, overflow);
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(delegate_->LineHeight());
    }
}

QByteArray ResultsView::SaveLayout() const {
    QByteArray layout;
    QDataStream out(&layout, QIODevice::WriteOnly);
    // A fixed stream version keeps the bytes readable whatever Qt version runs.
    out.setVersion(QDataStream::Qt_6_0);
    out << kLayoutMagic << kLayoutVersion << static_cast<quint8>(model_->Sort())
        << static_cast<qint32>(horizontalScrollBar()->value())
        << static_cast<qint32>(verticalScrollBar()->value())
        << static_cast<qint32>(CurrentResult().value_or(0));
    return layout;
}

bool ResultsView::RestoreLayout(const QByteArray& layout) {
    QDataStream in(layout);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint8 version = 0;
    quint8 sort = 0;
    qint32 horizontal = 0;
    qint32 vertical = 0;
    qint32 current = 0;
    in >> magic >> version >> sort >> horizontal >> vertical >> current;
    // atEnd rejects trailing bytes, and a sort value above Mileage would not name a CardSort.
    if (in.status() != QDataStream::Ok || !in.atEnd() || magic != kLayoutMagic ||
        version != kLayoutVersion || sort > static_cast<quint8>(CardSort::Mileage)) {
        return false;
    }
    // The sort applies now. The scroll place and current card wait in pendingPlace_ for ShowRows,
    // because the rows they refer to are not loaded yet.
    SetSort(static_cast<CardSort>(sort));
    pendingPlace_ = PendingPlace{horizontal, vertical, current};
    return true;
}

}  // namespace marvolt
