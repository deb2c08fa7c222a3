/*
 * A label laid over the item view's viewport that shows which location is being read and how many
 * files have been found. Model resets, inserted rows and reader progress each call Update, which
 * decides whether the notice shows and refreshes its text. An event filter on the viewport keeps
 * the label the same size as the viewport.
 */
#include "shell/explorer/ReadingNotice.h"

#include "shell/explorer/ItemListModel.h"
#include "shell/explorer/LocationReader.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLocale>

namespace Tallix {

ReadingNotice::ReadingNotice(QAbstractItemView* view, const ItemListModel* model, const LocationReader* reader)
    : QLabel(view->viewport())
    , m_model(model)
    , m_reader(reader)
{
    setObjectName(QStringLiteral("readingNotice"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // Clicks and scrolling go through to the list underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    parentWidget()->installEventFilter(this);
    connect(model, &QAbstractItemModel::modelReset, this, &ReadingNotice::Update);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ReadingNotice::Update);
    connect(reader, &LocationReader::Progress, this, &ReadingNotice::Update);
    hide();
}

void ReadingNotice::Update()
{
    const vtx::LocationAdapter* location = m_model->Location();
    // Once the read ends, the next reset, row or progress signal hides the notice.
    if (!location || !m_reader->IsReading(location) || !location->NeedsRead()) {
        hide();
        return;
    }
    setText(QStringLiteral("Reading %1...\n%2 files found")
                .arg(location->Name(), QLocale().toString(m_reader->Found(location))));
    // Sized again on every update, since the notice may have been hidden when the viewport last
    // changed size.
    setGeometry(parentWidget()->rect());
    show();
}

bool ReadingNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QLabel::eventFilter(watched, event);
}

} // namespace Tallix
