/*
 * Update compares each slot's connection value with Selected and switches that slot's object on or
 * off. The slots are separate named fields, so two tables of member pointers, ObjectSlots and
 * ConnectionSlots, let one loop walk them by index. Index i must mean the same slot in both
 * tables, because Update pairs them by position alone. Selected is shared state: AdjustSelected or
 * a direct write changes it, and the objects follow at the next Update. The registration at the
 * end publishes the same fields and AdjustSelected under their names.
 */
#include "scenery/effects/object_set_active.h"

#include "platform/registry.h"

namespace keld {

// Maps a 0-based index to an object field, so index 0 is object_1 and index 59 is object_60. The
// entries are member pointers, not objects: they say which field to read, and the caller supplies
// the instance with this->*. That is why one table serves all instances and the function can be
// static.
const std::array<Ref<GameObject> ObjectSetActive::*, ObjectSetActive::kSlots>& ObjectSetActive::ObjectSlots() {
    // Built once, on the first call, and reused afterwards. The order of the entries is the slot
    // order and must match ConnectionSlots. An entry too many does not compile, but one too few
    // does: the rest of the array is filled with null member pointers, and reading through one of
    // those in Update is undefined behaviour. So raising kSlots means adding entries here as well.
    static const std::array<Ref<GameObject> ObjectSetActive::*, kSlots> slots{
        &ObjectSetActive::object_1,
        &ObjectSetActive::object_2,
        &ObjectSetActive::object_3,
        &ObjectSetActive::object_4,
        &ObjectSetActive::object_5,
        &ObjectSetActive::object_6,
        &ObjectSetActive::object_7,
        &ObjectSetActive::object_8,
        &ObjectSetActive::object_9,
        &ObjectSetActive::object_10,
        &ObjectSetActive::object_11,
        &ObjectSetActive::object_12,
        &ObjectSetActive::object_13,
        &ObjectSetActive::object_14,
        &ObjectSetActive::object_15,
        &ObjectSetActive::object_16,
        &ObjectSetActive::object_17,
        &ObjectSetActive::object_18,
        &ObjectSetActive::object_19,
        &ObjectSetActive::object_20,
        &ObjectSetActive::object_21,
        &ObjectSetActive::object_22,
        &ObjectSetActive::object_23,
        &ObjectSetActive::object_24,
        &ObjectSetActive::object_25,
        &ObjectSetActive::object_26,
        &ObjectSetActive::object_27,
        &ObjectSetActive::object_28,
        &ObjectSetActive::object_29,
        &ObjectSetActive::object_30,
        &ObjectSetActive::object_31,
        &ObjectSetActive::object_32,
        &ObjectSetActive::object_33,
        &ObjectSetActive::object_34,
        &ObjectSetActive::object_35,
        &ObjectSetActive::object_36,
        &ObjectSetActive::object_37,
        &ObjectSetActive::object_38,
        &ObjectSetActive::object_39,
        &ObjectSetActive::object_40,
        &ObjectSetActive::object_41,
        &ObjectSetActive::object_42,
        &ObjectSetActive::object_43,
        &ObjectSetActive::object_44,
        &ObjectSetActive::object_45,
        &ObjectSetActive::object_46,
        &ObjectSetActive::object_47,
        &ObjectSetActive::object_48,
        &ObjectSetActive::object_49,
        &ObjectSetActive::object_50,
        &ObjectSetActive::object_51,
        &ObjectSetActive::object_52,
        &ObjectSetActive::object_53,
        &ObjectSetActive::object_54,
        &ObjectSetActive::object_55,
        &ObjectSetActive::object_56,
        &ObjectSetActive::object_57,
        &ObjectSetActive::object_58,
        &ObjectSetActive::object_59,
        &ObjectSetActive::object_60};
    // Returning a reference is sound because the table is a function-local static that lives until
    // the program ends. No copy of the 60 entries is made, which matters as Update calls this once
    // per slot.
    return slots;
}

// The counterpart of ObjectSlots for the numbers: index i gives the field whose value decides
// whether the object at index i is shown. Index 4, for example, is connection_5 and belongs to
// object_5. The table holds no values, so a connection changed at run time is seen at the next
// Update without rebuilding anything.
const std::array<float ObjectSetActive::*, ObjectSetActive::kSlots>& ObjectSetActive::ConnectionSlots() {
    // Swapping two entries here would still compile, since all have the same type, but it would
    // show the wrong objects: with connection_2 and connection_3 exchanged and the default values,
    // selecting 2 would show object_3. The same rule on missing entries holds as in ObjectSlots.
    static const std::array<float ObjectSetActive::*, kSlots> slots{
        &ObjectSetActive::connection_1,
        &ObjectSetActive::connection_2,
        &ObjectSetActive::connection_3,
        &ObjectSetActive::connection_4,
        &ObjectSetActive::connection_5,
        &ObjectSetActive::connection_6,
        &ObjectSetActive::connection_7,
        &ObjectSetActive::connection_8,
        &ObjectSetActive::connection_9,
        &ObjectSetActive::connection_10,
        &ObjectSetActive::connection_11,
        &ObjectSetActive::connection_12,
        &ObjectSetActive::connection_13,
        &ObjectSetActive::connection_14,
        &ObjectSetActive::connection_15,
        &ObjectSetActive::connection_16,
        &ObjectSetActive::connection_17,
        &ObjectSetActive::connection_18,
        &ObjectSetActive::connection_19,
        &ObjectSetActive::connection_20,
        &ObjectSetActive::connection_21,
        &ObjectSetActive::connection_22,
        &ObjectSetActive::connection_23,
        &ObjectSetActive::connection_24,
        &ObjectSetActive::connection_25,
        &ObjectSetActive::connection_26,
        &ObjectSetActive::connection_27,
        &ObjectSetActive::connection_28,
        &ObjectSetActive::connection_29,
        &ObjectSetActive::connection_30,
        &ObjectSetActive::connection_31,
        &ObjectSetActive::connection_32,
        &ObjectSetActive::connection_33,
        &ObjectSetActive::connection_34,
        &ObjectSetActive::connection_35,
        &ObjectSetActive::connection_36,
        &ObjectSetActive::connection_37,
        &ObjectSetActive::connection_38,
        &ObjectSetActive::connection_39,
        &ObjectSetActive::connection_40,
        &ObjectSetActive::connection_41,
        &ObjectSetActive::connection_42,
        &ObjectSetActive::connection_43,
        &ObjectSetActive::connection_44,
        &ObjectSetActive::connection_45,
        &ObjectSetActive::connection_46,
        &ObjectSetActive::connection_47,
        &ObjectSetActive::connection_48,
        &ObjectSetActive::connection_49,
        &ObjectSetActive::connection_50,
        &ObjectSetActive::connection_51,
        &ObjectSetActive::connection_52,
        &ObjectSetActive::connection_53,
        &ObjectSetActive::connection_54,
        &ObjectSetActive::connection_55,
        &ObjectSetActive::connection_56,
        &ObjectSetActive::connection_57,
        &ObjectSetActive::connection_58,
        &ObjectSetActive::connection_59,
        &ObjectSetActive::connection_60};
    // Constant table, but not constant values: the caller reads, and could write, the connection
    // of its own instance through these pointers.
    return slots;
}

// Applies the selection afresh each frame instead of waiting for a change, so writes to Selected,
// to a connection or to an object slot all take effect without a notification. It also means that
// a listed object switched on or off by other code is put back to the state its connection
// demands. With the default connections and Selected at 3, index 2 compares 3 with 3 and shows
// object_3, while the other filled slots compare unequal and are hidden.
void ObjectSetActive::Update() {
    // The slots are handled independently, in rising order. Several may carry the same connection
    // value and are then shown together: with connection_1 and connection_2 both at 1, selecting 1
    // shows both objects. If one object sits in two slots, the later slot has the last word:
    // object_1 and object_7 being the same object with default connections, selecting 1 switches
    // it on at index 0 and off again at index 6.
    for (int i = 0; i < kSlots; ++i) {
        // The table yields a member pointer, this->* turns it into the field of this instance, and
        // get() takes the plain pointer out of the Ref. The cast only matches the unsigned index
        // type of std::array; i is never negative here.
        GameObject* go = (this->*ObjectSlots()[static_cast<std::size_t>(i)]).get();
        // Skips only this slot, so gaps are allowed and the filled slots after one are still
        // handled. The connection of an empty slot has no effect.
        if (!go) continue;
        // Exact comparison; setting the same state again changes nothing.
        go->SetActive(this->*ConnectionSlots()[static_cast<std::size_t>(i)] == Selected);
    }
}

// Each field is tied to its name by hand, apart from the two tables above. A new slot therefore
// needs its fields in the class, a larger kSlots, an entry in both tables and two lines here;
// without the lines here Update would still handle it, but it would not be registered by name.
// AdjustSelected is registered as a method, so the selection can also be changed by name.
KELD_REGISTER(ObjectSetActive, Behaviour)
    .Field("Selected", &ObjectSetActive::Selected)
    .Field("object_1", &ObjectSetActive::object_1)
    .Field("object_2", &ObjectSetActive::object_2)
    .Field("object_3", &ObjectSetActive::object_3)
    .Field("object_4", &ObjectSetActive::object_4)
    .Field("object_5", &ObjectSetActive::object_5)
    .Field("object_6", &ObjectSetActive::object_6)
    .Field("object_7", &ObjectSetActive::object_7)
    .Field("object_8", &ObjectSetActive::object_8)
    .Field("object_9", &ObjectSetActive::object_9)
    .Field("object_10", &ObjectSetActive::object_10)
    .Field("object_11", &ObjectSetActive::object_11)
    .Field("object_12", &ObjectSetActive::object_12)
    .Field("object_13", &ObjectSetActive::object_13)
    .Field("object_14", &ObjectSetActive::object_14)
    .Field("object_15", &ObjectSetActive::object_15)
    .Field("object_16", &ObjectSetActive::object_16)
    .Field("object_17", &ObjectSetActive::object_17)
    .Field("object_18", &ObjectSetActive::object_18)
    .Field("object_19", &ObjectSetActive::object_19)
    .Field("object_20", &ObjectSetActive::object_20)
    .Field("object_21", &ObjectSetActive::object_21)
    .Field("object_22", &ObjectSetActive::object_22)
    .Field("object_23", &ObjectSetActive::object_23)
    .Field("object_24", &ObjectSetActive::object_24)
    .Field("object_25", &ObjectSetActive::object_25)
    .Field("object_26", &ObjectSetActive::object_26)
    .Field("object_27", &ObjectSetActive::object_27)
    .Field("object_28", &ObjectSetActive::object_28)
    .Field("object_29", &ObjectSetActive::object_29)
    .Field("object_30", &ObjectSetActive::object_30)
    .Field("object_31", &ObjectSetActive::object_31)
    .Field("object_32", &ObjectSetActive::object_32)
    .Field("object_33", &ObjectSetActive::object_33)
    .Field("object_34", &ObjectSetActive::object_34)
    .Field("object_35", &ObjectSetActive::object_35)
    .Field("object_36", &ObjectSetActive::object_36)
    .Field("object_37", &ObjectSetActive::object_37)
    .Field("object_38", &ObjectSetActive::object_38)
    .Field("object_39", &ObjectSetActive::object_39)
    .Field("object_40", &ObjectSetActive::object_40)
    .Field("object_41", &ObjectSetActive::object_41)
    .Field("object_42", &ObjectSetActive::object_42)
    .Field("object_43", &ObjectSetActive::object_43)
    .Field("object_44", &ObjectSetActive::object_44)
    .Field("object_45", &ObjectSetActive::object_45)
    .Field("object_46", &ObjectSetActive::object_46)
    .Field("object_47", &ObjectSetActive::object_47)
    .Field("object_48", &ObjectSetActive::object_48)
    .Field("object_49", &ObjectSetActive::object_49)
    .Field("object_50", &ObjectSetActive::object_50)
    .Field("object_51", &ObjectSetActive::object_51)
    .Field("object_52", &ObjectSetActive::object_52)
    .Field("object_53", &ObjectSetActive::object_53)
    .Field("object_54", &ObjectSetActive::object_54)
    .Field("object_55", &ObjectSetActive::object_55)
    .Field("object_56", &ObjectSetActive::object_56)
    .Field("object_57", &ObjectSetActive::object_57)
    .Field("object_58", &ObjectSetActive::object_58)
    .Field("object_59", &ObjectSetActive::object_59)
    .Field("object_60", &ObjectSetActive::object_60)
    .Field("connection_1", &ObjectSetActive::connection_1)
    .Field("connection_2", &ObjectSetActive::connection_2)
    .Field("connection_3", &ObjectSetActive::connection_3)
    .Field("connection_4", &ObjectSetActive::connection_4)
    .Field("connection_5", &ObjectSetActive::connection_5)
    .Field("connection_6", &ObjectSetActive::connection_6)
    .Field("connection_7", &ObjectSetActive::connection_7)
    .Field("connection_8", &ObjectSetActive::connection_8)
    .Field("connection_9", &ObjectSetActive::connection_9)
    .Field("connection_10", &ObjectSetActive::connection_10)
    .Field("connection_11", &ObjectSetActive::connection_11)
    .Field("connection_12", &ObjectSetActive::connection_12)
    .Field("connection_13", &ObjectSetActive::connection_13)
    .Field("connection_14", &ObjectSetActive::connection_14)
    .Field("connection_15", &ObjectSetActive::connection_15)
    .Field("connection_16", &ObjectSetActive::connection_16)
    .Field("connection_17", &ObjectSetActive::connection_17)
    .Field("connection_18", &ObjectSetActive::connection_18)
    .Field("connection_19", &ObjectSetActive::connection_19)
    .Field("connection_20", &ObjectSetActive::connection_20)
    .Field("connection_21", &ObjectSetActive::connection_21)
    .Field("connection_22", &ObjectSetActive::connection_22)
    .Field("connection_23", &ObjectSetActive::connection_23)
    .Field("connection_24", &ObjectSetActive::connection_24)
    .Field("connection_25", &ObjectSetActive::connection_25)
    .Field("connection_26", &ObjectSetActive::connection_26)
    .Field("connection_27", &ObjectSetActive::connection_27)
    .Field("connection_28", &ObjectSetActive::connection_28)
    .Field("connection_29", &ObjectSetActive::connection_29)
    .Field("connection_30", &ObjectSetActive::connection_30)
    .Field("connection_31", &ObjectSetActive::connection_31)
    .Field("connection_32", &ObjectSetActive::connection_32)
    .Field("connection_33", &ObjectSetActive::connection_33)
    .Field("connection_34", &ObjectSetActive::connection_34)
    .Field("connection_35", &ObjectSetActive::connection_35)
    .Field("connection_36", &ObjectSetActive::connection_36)
    .Field("connection_37", &ObjectSetActive::connection_37)
    .Field("connection_38", &ObjectSetActive::connection_38)
    .Field("connection_39", &ObjectSetActive::connection_39)
    .Field("connection_40", &ObjectSetActive::connection_40)
    .Field("connection_41", &ObjectSetActive::connection_41)
    .Field("connection_42", &ObjectSetActive::connection_42)
    .Field("connection_43", &ObjectSetActive::connection_43)
    .Field("connection_44", &ObjectSetActive::connection_44)
    .Field("connection_45", &ObjectSetActive::connection_45)
    .Field("connection_46", &ObjectSetActive::connection_46)
    .Field("connection_47", &ObjectSetActive::connection_47)
    .Field("connection_48", &ObjectSetActive::connection_48)
    .Field("connection_49", &ObjectSetActive::connection_49)
    .Field("connection_50", &ObjectSetActive::connection_50)
    .Field("connection_51", &ObjectSetActive::connection_51)
    .Field("connection_52", &ObjectSetActive::connection_52)
    .Field("connection_53", &ObjectSetActive::connection_53)
    .Field("connection_54", &ObjectSetActive::connection_54)
    .Field("connection_55", &ObjectSetActive::connection_55)
    .Field("connection_56", &ObjectSetActive::connection_56)
    .Field("connection_57", &ObjectSetActive::connection_57)
    .Field("connection_58", &ObjectSetActive::connection_58)
    .Field("connection_59", &ObjectSetActive::connection_59)
    .Field("connection_60", &ObjectSetActive::connection_60)
    .Method("AdjustSelected", &ObjectSetActive::AdjustSelected);

}  // namespace keld
