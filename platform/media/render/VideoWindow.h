// The top-level window a renderer opens for itself when it was given none.
#pragma once

#include <functional>

#include <QWidget>

// Tells its owner when its size changes, so the picture follows; closing it only hides it
// (the stream goes on until the graph stops).
class VideoWindow : public QWidget {
    Q_OBJECT
public:
    explicit VideoWindow(std::function<void(int width, int height)> resized);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(int, int)> m_resized;
};
