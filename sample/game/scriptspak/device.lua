-- The resource memory threshold of each device, in MiB.
DeviceInfo = {ANDROID = {ResMem = 60}}
