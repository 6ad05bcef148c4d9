// The About box in English and Chinese (PRC), the message band, and the simulator's dialog.
#include "app/resources/DialogTable.h"

#include "app/resources/ids/Resource.h"
#include "platform/framework/MessageBox.h"
#include "simulator/RawVideoDlgTemplate.h"

namespace {

DialogControl Control(ControlKind kind, int id, const char* text, int x, int y, int cx, int cy)
{
    DialogControl control;
    control.kind = kind;
    control.id = id;
    control.text = QString::fromUtf8(text);
    control.rect = QRect(x, y, cx, cy);
    return control;
}

DialogTemplate AboutBox(LANGID language)
{
    const bool chinese = language == LANG_CHINESE_PRC;
    DialogTemplate t;
    t.id = IDD_ABOUTBOX;
    t.language = chinese ? LANG_CHINESE_PRC : LANG_ENGLISH_US;
    t.caption = QString::fromUtf8(chinese ? "关于Vidmo" : "About Vidmo");
    t.size = QSize(299, 63);
    t.closeBox = true;
    // The icon control names the application's icon resource.
    t.controls.push_back(Control(ControlKind::Icon, IDC_STATIC, "128", 14, 14, 20, 20));
    t.controls.push_back(Control(ControlKind::Label, IDC_STATIC,
                                 chinese ? "Quarnel摄像头管理器版本1.00" : "Quarnel Camera Manager, Version 1.00", 42,
                                 14, 171, 8));
    t.controls.push_back(
        Control(ControlKind::Label, IDC_STATIC,
                chinese ? "版权所有 (C) Quarnel。保留所有权利。" : "Copyright (C) Quarnel. All rights reserved.", 41,
                26, 251, 8));
    t.controls.push_back(Control(ControlKind::DefPushButton, IDOK, chinese ? "确定" : "OK", 239, 42, 50, 14));
    return t;
}

// The band beside the toolbar; nothing reads or changes it, and it reads the same in both languages.
DialogTemplate DialogBar(LANGID language)
{
    DialogTemplate t;
    t.id = IDD_DIALOGBAR;
    t.language = language == LANG_CHINESE_PRC ? LANG_CHINESE_PRC : LANG_ENGLISH_US;
    t.size = QSize(330, 16);
    t.closeBox = false; // a child window, without a frame of its own
    t.controls.push_back(Control(ControlKind::Label, IDC_STATIC, "Share a quick message", 12, 4, 300, 8));
    return t;
}

} // namespace

std::map<UINT, DialogTemplate> DialogTable(LANGID language)
{
    std::map<UINT, DialogTemplate> dialogs;
    dialogs.emplace(IDD_ABOUTBOX, AboutBox(language));
    dialogs.emplace(IDD_DIALOGBAR, DialogBar(language));
    dialogs.emplace(IDD_RAWVIDEO, RawVideoDlgTemplate(language));
    return dialogs;
}
