#pragma once
// A component's subscription to KeldSaveManager::OnKeldLoaded while it is
// enabled. The component holds one and calls Subscribe in its enable step
// and Unsubscribe in its disable step; it is subscribed at most once however
// often the steps run, and unsubscribing when it is not subscribed does
// nothing.
#include "progress/save/keld_save_manager.h"

namespace keld {

class LoadedSubscription {
public:
    template <class C>
    void Subscribe(C* owner, void (C::*onLoaded)() = &C::OnLoaded) {
        if (!subscribed_) KeldSaveManager::OnKeldLoaded.Add(owner, onLoaded);
        subscribed_ = true;
    }
    template <class C>
    void Unsubscribe(C* owner, void (C::*onLoaded)() = &C::OnLoaded) {
        if (subscribed_) KeldSaveManager::OnKeldLoaded.Remove(owner, onLoaded);
        subscribed_ = false;
    }
    bool subscribed() const { return subscribed_; }

private:
    bool subscribed_ = false;
};

}  // namespace keld
