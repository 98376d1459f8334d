#pragma once
// sample.ale of OpenTimelineIO's ALE adapter (github.com/OpenTimelineIO/otio-ale-adapter,
// tests/sample_data/sample.ale at 70c647d3, Apache License 2.0), copied byte for byte: a log as Avid
// writes it, with the folder in Source Path and the name in Source File.
inline constexpr const char* kOtioSampleAle = R"ale(Heading
AUDIO_FORMAT	48khz
FIELD_DELIM	TABS
FPS	24
VIDEO_FORMAT	1080

Column
Color	Name	Creation Date	Duration	Drive	IN-OUT	Mark IN	Mark OUT	Tracks	Frame	Auxiliary TC2	Auxiliary TC5	Auxiliary TC3	Film TC	FPS	Perf	KN End	KN Start	Ink Number	KN IN-OUT	KN Dur	KN Mark OUT	End	KN Mark IN	Auxiliary Ink	Offline	Pullin	Auxiliary TC4	Pullout	Project	Sound TC	VITC	Scene	Lock	CFPS	Soundroll	Take	Camroll	Reel	Slip	Shoot Date	Camera	Reel #	Labroll	KN Film	Vendor Invoice ID	Vendor Original Master	VFX Reel	TC 25	S3D Alignment	Audio Bit Depth	TC 24	Start	Ink Film	AuxInk Edge	AuxInk End	Frame Count End	Format	Ink Dur	VFX	Ink End	Vendor Asset ID	S3D Eye Order	Cadence	Aux TC 24	DPX	Vendor Asset Name	AuxInk Film	Vendor Asset Description	Frame Count Start	Video File Format	Ink Edge	Frame Count Duration	Image Size	TC 30	AuxInk Dur	Raster Dimension	S3D InversionR	LUT	Master Dur	Master Edge	Master End	Master Film	TC 25PD	Master Start	S3D Inversion	Vendor URL	UNC Path	Transfer	TC 30NP	Vendor Asset Status	Disk Label	S3D Clip Name	Journalist	Production	Vendor Asset Price	IDataLink	ASC_SOP	Image Framing	ASC_SAT	S3D Group Name	Auxiliary TC1	Vendor Name	AFD	Field Motion	Track Formats	S3D Channel	Color Space	Image Aspect Ratio	Pixel Aspect Ratio	S3D Leading Eye	Reformat	Vendor Asset Keywords	Source File	Vendor Asset Rights	S3D Contributors	Marker	Ancillary Data	Color Transformation	Source Path	Modified Date	Audio Format	Vendor Download Master	Tape	Video	Plug-in	TapeID	Audio SR	Comments

Data
   	test_017056	7/28/17 10:49:11 AM	00:00:04:03	Tools_Media [VSD]				V						24.00						   6+03		01:00:04:03							zzz				   	24.00															NONE			01:00:00:00				98	1080p/24						NORM						0	MXF		99	1920 x 1080			1920x1080p											/Users/zzz/Desktop/test_017056.aaf																	Progressive		MONO	YCbCr REC709 [video levels]	16:9	1.000		Stretch		test_017056.aaf			   			/Users/zzz/Desktop/	7/28/17 10:49:43 AM				DNxHD 36 (HD1080p)				
   	test_017057	7/25/17 5:39:38 PM	00:00:04:04	Tools_Media [VSD]				V						24.00						   6+03		01:00:04:04							zzz				   	24.00															NONE			01:00:00:00				98	1080p/24						NORM						0	MXF		99	1920 x 1080			1920x1080p											/Users/zzz/Desktop/test_017057.aaf																	Progressive		MONO	YCbCr REC709 [full range]	16:9	1.000		Stretch		test_017057.aaf			   			/Users/zzz/Desktop/	7/25/17 5:39:59 PM				DNxHD 36 (HD1080p)				
   	test_017058	7/25/17 5:28:44 PM	00:00:04:05	Tools_Media [VSD]				V						24.00						   6+03		01:00:04:05							zzz				   	24.00															NONE			01:00:00:00				98	1080p/24						NORM						0	MXF		99	1920 x 1080			1920x1080p											/Users/zzz/Desktop/test_017058.aaf																	Progressive		MONO	YCbCr REC709 [full range]	16:9	1.000		Stretch		test_017058.aaf			   			/Users/zzz/Desktop/	7/25/17 5:29:24 PM				DNxHD 36 (HD1080p)				
   	Something	7/25/17 4:34:21 PM	00:00:04:06	Tools_Media [VSD]				V						24.00						   6+03		01:00:04:06							zzz				   	24.00															NONE			01:00:00:00				98	1080p/24						NORM						0	MXF		99	1920 x 1080			1920x1080p											/Users/zzz/Desktop/output.aaf																	Progressive		MONO	YCbCr REC709 [video levels]	16:9	1.000		Stretch		output.aaf			   			/Users/zzz/Desktop/	7/25/17 4:35:02 PM				DNxHD 36 (HD1080p)				
)ale";
