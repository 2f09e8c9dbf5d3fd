/*
 * Shows one page of a report as a picture in a scroll area. The renderer handed to SetReport is
 * kept and called again whenever the page or its width changes, so whatever it draws from must
 * last as long as it is set here. Those changes end in render, which asks PageWidth how wide to
 * draw.
 */
#include "reportview.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollBar>

ReportView::ReportView(QWidget *parent)
    : QScrollArea(parent), m_label(new QLabel)
{
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setBackgroundRole(QPalette::Base);
    setBackgroundRole(QPalette::Dark);
    setWidget(m_label);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void ReportView::SetReport(int pageCount, qreal aspect, Renderer renderer)
{
    m_renderer = std::move(renderer);
    m_pageCount = pageCount;
    m_aspect = aspect > 0 ? aspect : 1.414;
    m_page = pageCount > 0 ? 1 : 0;
    render();
}

void ReportView::SetPageCount(int pageCount)
{
    m_pageCount = pageCount;
    if (m_page == 0 && pageCount > 0) {
        m_page = 1;
        render();
    }
}

void ReportView::Clear()
{
    m_renderer = {};
    m_pageCount = 0;
    m_page = 0;
    render();
}

void ReportView::setCurrentPage(int page)
{
    page = qBound(m_pageCount > 0 ? 1 : 0, page, m_pageCount);
    if (page == m_page)
        return;
    m_page = page;
    render();
    verticalScrollBar()->setValue(0);
}

void ReportView::zoomIn()
{
    // While m_zoom is 0 the step starts from the width on show: a label 1000 wide gives 1.25, one
    // step in makes 1.5625, and PageWidth then returns 1250.
    m_zoom = (m_zoom > 0 ? m_zoom : qreal(m_label->width()) / 800) * 1.25;
    render();
}

void ReportView::zoomOut()
{
    m_zoom = qMax(0.1, (m_zoom > 0 ? m_zoom : qreal(m_label->width()) / 800) / 1.25);
    render();
}

void ReportView::fitToWidth()
{
    m_zoom = 0;
    render();
}

void ReportView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_zoom == 0)
        render();
}

int ReportView::PageWidth() const
{
    // In fit mode a viewport 1000 wide with a scroll bar of 17 gives 975; a very narrow view still
    // gets 100.
    return m_zoom > 0 ? int(800 * m_zoom) : qMax(100, viewport()->width() - verticalScrollBar()->sizeHint().width() - 8);
}

void ReportView::render()
{
    if (!m_renderer || m_page < 1) {
        m_label->clear();
        m_label->resize(0, 0);
        return;
    }
    const QImage image = m_renderer(m_page, PageWidth());
    m_label->setPixmap(QPixmap::fromImage(image));
    m_label->resize(image.size());
}
