/*
 * Holds the selection and the slot fields side by side; Update visits them through the two static
 * tables, and AdjustSelected only stores the number that the next Update compares.
 */
#pragma once
// Shows the objects whose connection value equals the selection: object i
// is active exactly when connection_i == Selected. With the default
// connections (connection_i = i), selecting n shows the n-th object alone
// and 0 hides them all. Empty slots are passed over.
#include <array>

#include "platform/scene_object.h"

namespace keld {

// Each slot is a pair of fields tied together by the number in their names. Neither the class nor
// Update requires the connection values to be unique, ordered or whole.
class ObjectSetActive : public Behaviour {
public:
    // Sizes both tables and bounds the loop in Update, so it must equal the number of object
    // fields and of connection fields.
    static constexpr int kSlots = 60;

    // Compared exactly with the connections. A value that matches none, such as 2.5 with the
    // defaults, hides every filled slot just as 0 does.
    float Selected = 0.0f;
    // The slots from here on may be filled in any pattern; an empty one needs no placeholder.
    Ref<GameObject> object_1;
    Ref<GameObject> object_2;
    Ref<GameObject> object_3;
    Ref<GameObject> object_4;
    Ref<GameObject> object_5;
    Ref<GameObject> object_6;
    Ref<GameObject> object_7;
    Ref<GameObject> object_8;
    Ref<GameObject> object_9;
    Ref<GameObject> object_10;
    Ref<GameObject> object_11;
    Ref<GameObject> object_12;
    Ref<GameObject> object_13;
    Ref<GameObject> object_14;
    Ref<GameObject> object_15;
    Ref<GameObject> object_16;
    Ref<GameObject> object_17;
    Ref<GameObject> object_18;
    Ref<GameObject> object_19;
    Ref<GameObject> object_20;
    Ref<GameObject> object_21;
    Ref<GameObject> object_22;
    Ref<GameObject> object_23;
    Ref<GameObject> object_24;
    Ref<GameObject> object_25;
    Ref<GameObject> object_26;
    Ref<GameObject> object_27;
    Ref<GameObject> object_28;
    Ref<GameObject> object_29;
    Ref<GameObject> object_30;
    Ref<GameObject> object_31;
    Ref<GameObject> object_32;
    Ref<GameObject> object_33;
    Ref<GameObject> object_34;
    Ref<GameObject> object_35;
    Ref<GameObject> object_36;
    Ref<GameObject> object_37;
    Ref<GameObject> object_38;
    Ref<GameObject> object_39;
    Ref<GameObject> object_40;
    Ref<GameObject> object_41;
    Ref<GameObject> object_42;
    Ref<GameObject> object_43;
    Ref<GameObject> object_44;
    Ref<GameObject> object_45;
    Ref<GameObject> object_46;
    Ref<GameObject> object_47;
    Ref<GameObject> object_48;
    Ref<GameObject> object_49;
    Ref<GameObject> object_50;
    Ref<GameObject> object_51;
    Ref<GameObject> object_52;
    Ref<GameObject> object_53;
    Ref<GameObject> object_54;
    Ref<GameObject> object_55;
    Ref<GameObject> object_56;
    Ref<GameObject> object_57;
    Ref<GameObject> object_58;
    Ref<GameObject> object_59;
    Ref<GameObject> object_60;
    // The defaults count up from 1, which leaves 0 free as the value that shows nothing. Whole
    // numbers this small are exact in a float, so the equality test is dependable for them. Giving
    // two slots the same number groups their objects under one selection.
    float connection_1 = 1.0f;
    float connection_2 = 2.0f;
    float connection_3 = 3.0f;
    float connection_4 = 4.0f;
    float connection_5 = 5.0f;
    float connection_6 = 6.0f;
    float connection_7 = 7.0f;
    float connection_8 = 8.0f;
    float connection_9 = 9.0f;
    float connection_10 = 10.0f;
    float connection_11 = 11.0f;
    float connection_12 = 12.0f;
    float connection_13 = 13.0f;
    float connection_14 = 14.0f;
    float connection_15 = 15.0f;
    float connection_16 = 16.0f;
    float connection_17 = 17.0f;
    float connection_18 = 18.0f;
    float connection_19 = 19.0f;
    float connection_20 = 20.0f;
    float connection_21 = 21.0f;
    float connection_22 = 22.0f;
    float connection_23 = 23.0f;
    float connection_24 = 24.0f;
    float connection_25 = 25.0f;
    float connection_26 = 26.0f;
    float connection_27 = 27.0f;
    float connection_28 = 28.0f;
    float connection_29 = 29.0f;
    float connection_30 = 30.0f;
    float connection_31 = 31.0f;
    float connection_32 = 32.0f;
    float connection_33 = 33.0f;
    float connection_34 = 34.0f;
    float connection_35 = 35.0f;
    float connection_36 = 36.0f;
    float connection_37 = 37.0f;
    float connection_38 = 38.0f;
    float connection_39 = 39.0f;
    float connection_40 = 40.0f;
    float connection_41 = 41.0f;
    float connection_42 = 42.0f;
    float connection_43 = 43.0f;
    float connection_44 = 44.0f;
    float connection_45 = 45.0f;
    float connection_46 = 46.0f;
    float connection_47 = 47.0f;
    float connection_48 = 48.0f;
    float connection_49 = 49.0f;
    float connection_50 = 50.0f;
    float connection_51 = 51.0f;
    float connection_52 = 52.0f;
    float connection_53 = 53.0f;
    float connection_54 = 54.0f;
    float connection_55 = 55.0f;
    float connection_56 = 56.0f;
    float connection_57 = 57.0f;
    float connection_58 = 58.0f;
    float connection_59 = 59.0f;
    float connection_60 = 60.0f;

    // Takes any float without clamping or rounding. No object changes during the call itself; if
    // it is called twice before an Update, only the last value counts.
    void AdjustSelected(float newSelected) { Selected = newSelected; }
    // Sets the state of every filled slot, not just of those whose match has changed.
    void Update() override;

    // Slot i (0-based) as member pointers, for walking them in order.
    static const std::array<Ref<GameObject> ObjectSetActive::*, kSlots>& ObjectSlots();
    // Must list the connections in the same order as ObjectSlots lists the objects.
    static const std::array<float ObjectSetActive::*, kSlots>& ConnectionSlots();
};

}  // namespace keld
