// The backing-store path makes its own widget; conversion and painting are the raster path's.
#include "platform/media/render/BackingStoreVideoSurface.h"

#include "platform/media/render/BackingStoreVideoWidget.h"

VideoSurface::MadeWidget BackingStoreVideoSurface::CreateWidget(QWidget* parent)
{
    auto* widget = new BackingStoreVideoWidget(this, parent); // owned by parent
    return MadeWidget{widget, widget->Proxy()};
}
