// Stands in for the user at message boxes: answers each with OK and keeps the texts, in order.
#pragma once

#include <QString>
#include <vector>

#include "platform/framework/MessageBox.h"

class MessageBoxRecorder {
public:
    const std::vector<QString>& Texts() const { return m_texts; }

private:
    std::vector<QString> m_texts;
    message_box::ScopedHandler m_handler{[this](const QString&, const QString& text, unsigned) {
        m_texts.push_back(text);
        return IDOK;
    }};
};
