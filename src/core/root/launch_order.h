#pragma once
// What a launch does with a Store its caller has made, before the first window, in this order:
// the lock on the support folder taken (unless the caller brought its own), the undo history
// read, the temporary files a crashed run left behind removed (while this process writes the
// support folder), interrupted applies and undos recovered from their journals, and then the news
// of it all in the status line. Making a Store does none of it, so a Store alone leaves the disk
// as it was.
class Store;

class LaunchOrder {
public:
    static void run(Store& store);
};
