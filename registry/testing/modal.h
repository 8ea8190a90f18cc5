#pragma once
// Driving a screen's modal dialogs from a test: act on a dialog once it shows,
// and a widget taken as the control type a test expects.
#include "core/testing/modal.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace registrotest {

using qvtest::QuandoModal;

template <class T> T* Como(QWidget* w)
{
    T* t = qobject_cast<T*>(w);
    EXPECT_NE(t, nullptr);
    return t;
}

} // namespace registrotest
