#pragma once
// The reports pane's viewer: one page at a time, drawn when it is shown, so a report of any
// length shows its first page as soon as that page is made. Pages are counted as they come.

#include <QScrollArea>
#include <functional>

class QLabel;

class ReportView : public QScrollArea
{
    Q_OBJECT
public:
    // Draws page (1 on) on an image of the given width in pixels.
    using Renderer = std::function<QImage(int page, int width)>;

    explicit ReportView(QWidget *parent = nullptr);

    // A new report: its pages so far, its page's width to height, and what draws them.
    void SetReport(int pageCount, qreal aspect, Renderer renderer);
    // More pages came; the page shown stays.
    void SetPageCount(int pageCount);
    // Nothing shown.
    void Clear();

    int pageCount() const { return m_pageCount; }
    // The width in pixels a page is drawn at now.
    int PageWidth() const;
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    void zoomIn();
    void zoomOut();
    void fitToWidth();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();

    QLabel *m_label;
    Renderer m_renderer;
    int m_pageCount = 0;
    int m_page = 0;
    qreal m_aspect = 1.414;
    qreal m_zoom = 0;   // 0: as wide as the view
};
