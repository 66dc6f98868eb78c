#pragma once

#include "foundation/factories.h"
#include "foundation/service_context.h"

namespace Brask {

class MailEntityUIWrapper;

/// A short notice. Its texts are translated already.
class IToastDataObject : public virtual Object {
public:
    /// Lower numbers come first.
    virtual int Priority() const = 0;
    virtual String TitleLocalized() const = 0;
    virtual String MessageLocalized() const = 0;
    virtual String Image() const = 0;
    virtual bool Emphasized() const = 0;
    virtual void OnStartDisplaying() = 0;
    virtual void OnDoneDisplaying() = 0;
};

/// Shows toasts one at a time in order of priority. They wait while a loading screen is up.
class IToastService : public virtual Object {
public:
    virtual void QueueToast(const Ref<MailEntityUIWrapper>& mailWrapper) = 0;
    /// A toast that is on screen stays until its time is up.
    virtual void RemoveToast(const Ref<MailEntityUIWrapper>& mailWrapper) = 0;
    /// The player has opened the mail, so its toast, on screen or waiting, has told its news: it ends now, as if
    /// tapped.
    virtual void EndToast(const Ref<MailEntityUIWrapper>& mailWrapper) = 0;
    virtual void QueueToast(String title, String message, String image, int priority, bool emphasized) = 0;
    virtual void Clear() = 0;
};

/// The toast service lives with the screens; the boot flow makes it once the game's UI is up.
using ToastServiceFactories = Factories<IToastService, IServiceContext&>;

}  // namespace Brask
