/*
 * Wraps a widget in a dispatch object whose one read-only property, "hWnd", reads the widget's
 * window handle at each call; formObject builds such an object and returns it through its
 * IDispatch interface.
 */
#include <halvik/formobject.h>

#include <com/dispatchobject.h>

#include <QPointer>

namespace qelm::halvik {

namespace {

class FormObject final : public com::DispatchObject<FormObject> {
public:
    explicit FormObject(QWidget* widget) : m_widget(widget) {}

    static const com::DispatchTable<FormObject>& dispatchTable() {
        static const com::DispatchTable<FormObject> table{com::property("hWnd", &FormObject::get_hWnd)};
        return table;
    }

    com::HRESULT get_hWnd(std::int32_t* result) {
        *result = windowHandle(m_widget.data());
        return com::hr::S_OK;
    }

private:
    // Guarded pointer: it turns null when the widget is destroyed, so get_hWnd then reports 0
    // through windowHandle.
    QPointer<QWidget> m_widget;
};

} // namespace

com::ComPtr<com::IDispatch> formObject(QWidget* widget) {
    com::ComPtr<FormObject> object = FormObject::create(widget);
    return com::ComPtr<com::IDispatch>(object.get());
}

} // namespace qelm::halvik
